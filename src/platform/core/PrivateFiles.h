#pragma once
#include <filesystem>
#include <string>

namespace engine {

// Files the game writes are the player's alone: folders it creates are 0700, files 0600,
// and a link planted where a file goes is never followed.
struct PrivateFiles {
    // Creates the missing folders of `dir` for the owner only; folders that already exist
    // are the user's and keep their mode. False with `why` when `dir` is not a folder after.
    static bool createDirs(const std::filesystem::path& dir, std::string& why);

    // Writes `bytes` to `file` through a temporary file beside it that is renamed over it, so
    // a failure leaves an old file whole. The parent folder is created (createDirs).
    static bool write(const std::filesystem::path& file, const std::string& bytes, std::string& why);

    // Creates `file` owner-only if it is missing, or narrows an existing file of ours to 0600,
    // before a library opens it by name. False with `why` when it is a link or cannot be made.
    static bool prepare(const std::filesystem::path& file, std::string& why);

    // True when a file could be written at `file` (its folder exists or can be made, and
    // lets us create files; an existing file is writable and not a folder): checked before a
    // run so an output asked for is not found impossible at its end.
    static bool writable(const std::filesystem::path& file, std::string& why);
};

} // namespace engine
