#include "platform/win/Heap.h"

#include <sys/mman.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/asan_interface.h>
#endif
#endif
#ifndef ASAN_POISON_MEMORY_REGION
#define ASAN_POISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#define ASAN_UNPOISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#endif

#include "platform/win/Handle.h"

namespace win {
namespace {

// Each block is preceded by a header holding its size; the header's width keeps
// the block aligned as malloc aligns.
constexpr size_t kHeader =
    alignof(std::max_align_t) > sizeof(size_t) ? alignof(std::max_align_t) : sizeof(size_t);

// No request larger than the machine's memory and swap together can be served;
// refusing it outright keeps the allocator from overcommitting or aborting.
size_t LargestRequest()
{
    static const size_t limit = [] {
        struct sysinfo info {};
        if (::sysinfo(&info) != 0)
            return size_t(1) << 40;
        const unsigned long long total =
            (static_cast<unsigned long long>(info.totalram) + info.totalswap) * info.mem_unit;
        return static_cast<size_t>(total);
    }();
    return limit;
}

unsigned char *Base(LPCVOID block)
{
    return static_cast<unsigned char *>(const_cast<void *>(block)) - kHeader;
}

// A large block is a mapping of its own: its pages are zero until written and
// cost nothing until then, however the C heap's reuse of freed memory goes. A
// table made for thousands of records of which a few hundred are used touches
// only those.
constexpr size_t kOwnMapping = 32 * 1024;
// The header's second word tells a mapped block from one of the C heap.
constexpr size_t kMappedMark = 0x4d41505045444d4bULL;
static_assert(kHeader >= 2 * sizeof(size_t));

size_t MappedLength(size_t bytes)
{
    static const size_t page = size_t(::sysconf(_SC_PAGESIZE));
    return (kHeader + bytes + page - 1) / page * page;
}

} // namespace

HANDLE GetProcessHeap()
{
    static const HANDLE heap = AllocateHandleNumber();
    return heap;
}

LPVOID HeapAlloc(HANDLE heap, DWORD flags, SIZE_T bytes)
{
    if (heap != GetProcessHeap() || bytes > LargestRequest() || bytes > SIZE_MAX - kHeader) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    unsigned char *base = nullptr;
    size_t mark = 0;
    if (bytes >= kOwnMapping) {
        void *p = ::mmap(nullptr, MappedLength(bytes), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p != MAP_FAILED) {
            base = static_cast<unsigned char *>(p);
            mark = kMappedMark;
            // The sanitizers see a write past the block's end, as in a heap block.
            ASAN_POISON_MEMORY_REGION(base + kHeader + bytes, MappedLength(bytes) - kHeader - bytes);
        }
    }
    if (base == nullptr)
        base = static_cast<unsigned char *>(std::calloc(1, kHeader + bytes));
    if (base == nullptr) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    reinterpret_cast<size_t *>(base)[0] = bytes;
    reinterpret_cast<size_t *>(base)[1] = mark;
    return base + kHeader;
}

BOOL HeapFree(HANDLE heap, DWORD flags, LPVOID block)
{
    if (heap != GetProcessHeap()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (block == nullptr)
        return TRUE;
    unsigned char *base = Base(block);
    const size_t *header = reinterpret_cast<const size_t *>(base);
    if (header[1] == kMappedMark) {
        const size_t length = MappedLength(header[0]);
        ASAN_UNPOISON_MEMORY_REGION(base, length);
        ::munmap(base, length);
    } else {
        std::free(base);
    }
    return TRUE;
}

SIZE_T HeapSize(HANDLE heap, DWORD flags, LPCVOID block)
{
    if (heap != GetProcessHeap() || block == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return SIZE_T(-1);
    }
    return *reinterpret_cast<const size_t *>(Base(block));
}

void PrepareForWriting(void *p, size_t n)
{
#ifndef MADV_POPULATE_WRITE
    constexpr int MADV_POPULATE_WRITE = 23;
#endif
    static const uintptr_t page = uintptr_t(::sysconf(_SC_PAGESIZE));
    const uintptr_t from = (uintptr_t(p) + page - 1) & ~(page - 1);
    const uintptr_t to = (uintptr_t(p) + n) & ~(page - 1);
    // A system without the advice (before Linux 5.14) refuses it: the pages
    // then come one fault at a time, as they would have.
    if (p && to > from)
        (void)::madvise(reinterpret_cast<void *>(from), to - from, MADV_POPULATE_WRITE);
}

} // namespace win
