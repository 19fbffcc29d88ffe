/*
 * Loads a whole file into memory over a POSIX descriptor while holding it to a byte limit. A
 * regular file is turned away on its reported size before its data is read. The read loop counts
 * bytes as well, since pipes and devices report no useful size and a file may grow meanwhile.
 * `bytes` is replaced on success alone, and `error` is set on failure.
 */
#include "platform/core/BoundedFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace engine {

std::string BoundedFile::describe(std::size_t bytes) {
    // A larger unit is used when it divides evenly, so the text stays exact: 65536 gives "64 KiB",
    // but 1536 gives "1536 bytes".
    if (bytes >= MiB && bytes % MiB == 0) return std::to_string(bytes / MiB) + " MiB";
    if (bytes >= 1024 && bytes % 1024 == 0) return std::to_string(bytes / 1024) + " KiB";
    return std::to_string(bytes) + " bytes";
}

bool BoundedFile::read(const std::filesystem::path& file, std::size_t limit, std::string& bytes, std::string& error,
                       const std::string& shownAs) {
    const std::string shown = shownAs.empty() ? file.string() : shownAs;
    auto tooLarge = [&] {
        error = shown + ": larger than the " + describe(limit) + " the game reads from such a file";
        return false;
    };
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        error = shown + ": cannot be read: " + std::strerror(errno);
        return false;
    }
    struct stat st{};
    if (::fstat(fd, &st) != 0) {
        // Worded before the close, which may overwrite errno.
        error = shown + ": cannot be read: " + std::strerror(errno);
        ::close(fd);
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        ::close(fd);
        error = shown + ": cannot be read: it is a folder";
        return false;
    }
    if (S_ISREG(st.st_mode) && static_cast<std::size_t>(st.st_size) > limit) {
        ::close(fd);
        return tooLarge();
    }
    // Opened without blocking so a FIFO with no writer cannot hang the open; reads block again.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::string out;
    // The spare byte lets a file of the reported size meet its end without growing the buffer.
    out.resize(S_ISREG(st.st_mode) ? static_cast<std::size_t>(st.st_size) + 1 : 64 * 1024);
    std::size_t used = 0;
    for (;;) {
        if (used == out.size()) {
            if (used > limit) break;
            // With a limit of 100 KiB, 64 KiB grows to 102401 bytes, not to 128 KiB.
            out.resize(std::min(out.size() * 2, limit + 1));
        }
        ssize_t n = ::read(fd, out.data() + used, out.size() - used);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = shown + ": cannot be read: " + std::strerror(errno);
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        used += static_cast<std::size_t>(n);
        if (used > limit) break;
    }
    ::close(fd);
    if (used > limit) return tooLarge();
    out.resize(used);
    bytes = std::move(out);
    return true;
}

} // namespace engine
