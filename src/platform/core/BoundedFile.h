#pragma once
#include <cstddef>
#include <filesystem>
#include <string>

namespace engine {

// Reads a whole file from outside the program, refusing one larger than a bound: a file the
// game did not write could be anything, /dev/zero or a pipe included, and is read at most
// `limit` bytes (plus one, to know it is too large).
struct BoundedFile {
    static constexpr std::size_t MiB = 1024 * 1024;
    // The bounds of the game's outside files, each far above what the game ships or writes.
    static constexpr std::size_t AssetLimit = 32 * MiB;    // any asset (templates, maps, sounds, sprites)
    static constexpr std::size_t CatalogLimit = 16 * MiB;  // assets/catalog.json
    static constexpr std::size_t InputLimit = 64 * MiB;    // --input scripts
    static constexpr std::size_t SettingsLimit = 64 * 1024; // settings, account and token files

    // False with `error` = "<file>: <why>" ("larger than the 4 MiB ... read" names the bound).
    static bool read(const std::filesystem::path& file, std::size_t limit, std::string& bytes, std::string& error,
                     const std::string& shownAs = {});

    // "4 MiB", "64 KiB", "100 bytes".
    static std::string describe(std::size_t bytes);
};

} // namespace engine
