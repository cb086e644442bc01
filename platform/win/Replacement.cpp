/*
 * Writes a file's new content to a temporary file in the file's folder: an unnamed O_TMPFILE file
 * where that works, otherwise a mkostemp copy named prefix plus six characters. OpenReplacement
 * picks the kind, NameReplacement links an unnamed file under a random name before the rename, and
 * RemoveLeftoverReplacements deletes named copies a previous run left behind. A shared flag
 * records whether unnamed files work; it is cleared once linking one fails, so later files go
 * straight to named copies.
 */
#include "platform/win/Replacement.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <string_view>
#include <vector>

#include "platform/win/FirstTimes.h"

namespace win {
namespace {

// Both kinds of name end in this many characters (mkostemp's six X's too), so the sweep recognises
// either.
constexpr size_t kRandomChars = 6;
constexpr char kNameChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// "/run/x/.f" gives "/run/x", "/.f" gives "/", and "f" the current folder ".".
std::string FolderOf(const std::string &prefix)
{
    size_t slash = prefix.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string("/") : prefix.substr(0, slash);
}

std::string_view NameStartOf(const std::string &prefix)
{
    size_t slash = prefix.rfind('/');
    return slash == std::string::npos ? std::string_view(prefix) : std::string_view(prefix).substr(slash + 1);
}

// For start ".f", ".fAb3xY" matches but ".fAb3x" and ".fAb3x-" do not.
bool IsLeftoverName(std::string_view name, std::string_view start)
{
    if (name.size() != start.size() + kRandomChars || name.substr(0, start.size()) != start)
        return false;
    for (char c : name.substr(start.size())) {
        bool letterOrDigit = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (!letterOrDigit)
            return false;
    }
    return true;
}

// A file without a name is given one through its entry in /proc, which an
// unprivileged process may link; where that is missing, named copies are used.
std::atomic<bool> &UnnamedFilesWork()
{
    // Checked once per process, when first needed.
    static std::atomic<bool> works{access("/proc/self/fd", X_OK) == 0};
    return works;
}

} // namespace

int OpenReplacement(const std::string &prefix, std::string &temp)
{
    temp.clear();
    if (UnnamedFilesWork().load(std::memory_order_relaxed)) {
        // O_TMPFILE opens the folder itself; the file has no name until linked.
        int fd = open(FolderOf(prefix).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (fd >= 0)
            return fd;
        // A file system without unnamed files (or a folder that refuses them)
        // gets a named copy; a refusal of the folder is reported by that attempt.
    }
    // mkostemp overwrites the trailing X's in place, leaving the created path in `named`.
    std::string named = prefix + std::string(kRandomChars, 'X');
    int fd = mkostemp(named.data(), O_CLOEXEC);
    if (fd >= 0)
        temp = std::move(named);
    return fd;
}

bool NameReplacement(int fd, const std::string &prefix, std::string &temp)
{
    if (!temp.empty())
        return true;
    char self[64];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned char random[kRandomChars];
        if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random))
            return false;
        std::string name = prefix;
        for (unsigned char r : random)
            name += kNameChars[r % (sizeof kNameChars - 1)];
        // Linking the /proc entry with AT_SYMLINK_FOLLOW names the file itself rather than the
        // entry.
        if (linkat(AT_FDCWD, self, AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            temp = std::move(name);
            return true;
        }
        // EEXIST only means the random name is taken, so another is drawn.
        if (errno != EEXIST) {
            // Later copies are named from the start.
            UnnamedFilesWork().store(false, std::memory_order_relaxed);
            return false;
        }
    }
    // All 100 names were taken.
    errno = EEXIST;
    return false;
}

void RemoveLeftoverReplacements(const std::string &prefix, void (*removed)(const std::string &))
{
    static auto *swept = new FirstTimes;
    if (!swept->First(prefix))
        return;
    const std::string folder = FolderOf(prefix);
    const std::string_view start = NameStartOf(prefix);
    DIR *dir = opendir(folder.c_str());
    if (!dir)
        return;
    std::vector<std::string> leftovers;
    while (dirent *d = readdir(dir)) {
        if (!IsLeftoverName(d->d_name, start))
            continue;
        struct stat st;
        // Links and folders with a matching name are left alone.
        if (fstatat(dirfd(dir), d->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
            leftovers.emplace_back(d->d_name);
    }
    // Removal waits until readdir has finished the folder.
    for (const std::string &name : leftovers) {
        if (unlinkat(dirfd(dir), name.c_str(), 0) == 0 && removed)
            removed(folder + "/" + name);
    }
    closedir(dir);
}

} // namespace win
