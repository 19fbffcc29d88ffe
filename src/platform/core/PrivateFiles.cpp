/*
 * Creates, replaces and probes files so that what it makes is readable by the owner only. Each
 * operation reports failure by returning false with a message in `why`. Writing and preparing
 * first make the missing parent folders; the writability check leaves folders alone and tries a
 * short-lived file in the nearest one that exists. Paths are examined with lstat, which sees a
 * link itself and not its target.
 */
#include "platform/core/PrivateFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace engine {

namespace fs = std::filesystem;

namespace {
fs::path parentOf(const fs::path& file) {
    fs::path parent = file.parent_path();
    // A bare file name has an empty parent, which stands for the current folder.
    return parent.empty() ? fs::path(".") : parent;
}
} // namespace

bool PrivateFiles::createDirs(const fs::path& dir, std::string& why) {
    std::vector<fs::path> missing;
    std::error_code ec;
    // Collects missing folders from the innermost outwards: for a/b/c with only a present, a/b/c
    // and then a/b. A dangling link counts as present here and is turned down by the folder check
    // at the end.
    for (auto p = dir; !p.empty() && !fs::exists(fs::symlink_status(p, ec)); p = p.parent_path()) {
        missing.push_back(p);
        // A root is its own parent, so without this the walk would never end.
        if (p == p.parent_path()) break;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        // EEXIST is no failure: another process may have made the folder meanwhile, and the check
        // below decides whether it really is one.
        if (::mkdir(it->c_str(), 0700) != 0 && errno != EEXIST) {
            why = "cannot create the folder " + it->string() + ": " + std::strerror(errno);
            return false;
        }
    }
    if (!fs::is_directory(dir, ec)) {
        why = dir.string() + " is not a folder";
        return false;
    }
    return true;
}

bool PrivateFiles::prepare(const fs::path& file, std::string& why) {
    struct stat st{};
    if (::lstat(file.c_str(), &st) == 0) {
        if (S_ISLNK(st.st_mode)) {
            why = file.string() + " is a link; the game only writes its own files";
            return false;
        }
        if (S_ISDIR(st.st_mode)) {
            why = file.string() + " is a folder";
            return false;
        }
        // Mode 0644 has bits within 077 and becomes 0600, while 0700 has none and stays. Other
        // users' files, and things that are not regular files, such as /dev/null, keep their mode.
        if (S_ISREG(st.st_mode) && (st.st_mode & 077) && st.st_uid == ::geteuid()) ::chmod(file.c_str(), 0600);
        return true;
    }
    if (!createDirs(parentOf(file), why)) return false;
    // O_EXCL creates the file only where nothing exists, with the narrow mode from its first
    // moment.
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) {
        why = "cannot create " + file.string() + ": " + std::strerror(errno);
        return false;
    }
    if (fd >= 0) ::close(fd);
    return true;
}

bool PrivateFiles::write(const fs::path& file, const std::string& bytes, std::string& why) {
    if (!createDirs(parentOf(file), why)) return false;
    struct stat st{};
    if (::lstat(file.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        why = file.string() + " is a folder";
        return false;
    }
    // The temporary sits in the same folder, hence normally on the same file system, which rename
    // needs to replace the old file in one step. A link at `file` is itself replaced; its target
    // is untouched.
    fs::path tmp = file;
    tmp += ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        why = "cannot write " + file.string() + ": " + std::strerror(errno);
        return false;
    }
    ::fchmod(fd, 0600); // a leftover temporary may have had wider permissions
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    bool ok = true;
    while (left > 0) {
        // A write may take only part: if 4096 of 10000 bytes go out, the next round continues with
        // the remaining 5904.
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    // The message is built before close and unlink, which could overwrite errno.
    if (!ok) why = "cannot write " + file.string() + ": " + std::strerror(errno);
    // Some file systems report a failed write only at close, so this must succeed before the
    // rename.
    if (::close(fd) != 0 && ok) {
        why = "cannot write " + file.string() + ": " + std::strerror(errno);
        ok = false;
    }
    if (ok && std::rename(tmp.c_str(), file.c_str()) != 0) {
        why = "cannot write " + file.string() + ": " + std::strerror(errno);
        ok = false;
    }
    if (!ok) ::unlink(tmp.c_str());
    return ok;
}

bool PrivateFiles::writable(const fs::path& file, std::string& why) {
    struct stat st{};
    if (::lstat(file.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            why = file.string() + " is a folder";
            return false;
        }
        // Without O_TRUNC the existing contents survive the check, and O_NONBLOCK makes a pipe
        // with no reader fail instead of hanging.
        int fd = ::open(file.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) {
            why = "cannot write " + file.string() + ": " + std::strerror(errno);
            return false;
        }
        ::close(fd);
        return true;
    }
    // The nearest existing folder above must let us create what is missing: a probe file
    // is made there and removed (permission bits alone say nothing to root or a read-only disk).
    fs::path dir = parentOf(file);
    std::error_code ec;
    // For out/run/log.txt with only out present, this climbs from out/run to out. A relative path
    // that runs out of parents ends at the current folder.
    while (!fs::exists(fs::symlink_status(dir, ec))) {
        fs::path up = dir.parent_path();
        dir = (up.empty() || up == dir) ? fs::path(".") : up;
        if (dir == ".") break;
    }
    if (!fs::is_directory(dir, ec)) {
        why = "cannot write " + file.string() + ": " + dir.string() + " is not a folder";
        return false;
    }
    std::string probe = (dir / ".hopspire-probe-XXXXXX").string();
    // Replaces the X's in place, so `probe` then holds the real name to unlink.
    int fd = ::mkstemp(probe.data());
    if (fd < 0) {
        why = "cannot write " + file.string() + ": " + std::strerror(errno);
        return false;
    }
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

} // namespace engine
