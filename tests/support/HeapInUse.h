// The bytes the process's heap holds in use, for tests that check that a long
// stream of work gives its memory back: the sanitizer's own count in the
// sanitizer build, the C library's otherwise.
#pragma once

#include <cstddef>
#include <malloc.h>

#if defined(__SANITIZE_ADDRESS__)
#define LUMO_HEAP_FROM_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LUMO_HEAP_FROM_SANITIZER 1
#endif
#endif

#ifdef LUMO_HEAP_FROM_SANITIZER
// The sanitizer runtime's count (its header does not come with every compiler).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace testsupport {

inline size_t HeapInUse()
{
#ifdef LUMO_HEAP_FROM_SANITIZER
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

} // namespace testsupport
