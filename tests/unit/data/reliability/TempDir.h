/*
 * Gives a test its own mkdtemp folder under the system temp directory for as long as the object
 * lives; path stays empty when the folder could not be made.
 */
#pragma once
#include <cstdlib>
#include <filesystem>
#include <string>

namespace reliability {

// A fresh folder for one test, removed with everything in it (modes restored first).
struct TempDir {
    std::filesystem::path path;
    TempDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "hopspire-rel-XXXXXX").string();
        if (::mkdtemp(tmpl.data())) path = tmpl;
    }
    ~TempDir() {
        std::error_code ec;
        // The iterator yields a directory before entering it, so adding the owner's rights here
        // lets both the next increment and remove_all get inside.
        for (auto it = std::filesystem::recursive_directory_iterator(path, ec);
             it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
            if (it->is_directory(ec) && !it->is_symlink(ec))
                std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                             std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
};

} // namespace reliability
