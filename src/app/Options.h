#pragma once
#include "platform/core/LocalDateTime.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace hopspire::app {

// What the command line asked for.
struct Options {
    // The longest run --frames allows (about 19 days of play at 60 frames a second).
    static constexpr int MaxFrames = 100'000'000;
    bool headless = false;
    bool fps = false;
    bool autoplay = false;
    std::optional<int> frames;
    std::filesystem::path inputFile;
    std::filesystem::path stateFile;
    // Where the run's input is written at exit, as an input script that replays it.
    std::filesystem::path recordFile;
    std::filesystem::path dataDir;
    std::filesystem::path logFile;
    std::filesystem::path assetsDir;
    // Catalog address of the tower map the play scene builds instead of its own.
    std::string level;
    std::uint64_t seed = 1;
    engine::LocalDateTime now{2026, 1, 1, 12, 0, 0};
    bool nowGiven = false;
    // "android" or "none"; unset keeps the root template's publishing channel.
    std::optional<std::string> channel;
    int screenWidth = 1080;
    int screenHeight = 2400;
    struct Shot {
        int frame;
        std::filesystem::path file;
    };
    std::vector<Shot> screenshots;
    // --state-at: the --state snapshot as it stands at the end of each of these frames.
    std::vector<Shot> statesAt;
    // One JSON line of resident memory per second of frames (a soak's measure).
    std::filesystem::path memoryLog;
};

// Parses argv. Returns the exit code to leave with (0 for --help) when the program should
// not run, with the message already printed.
std::optional<int> parseOptions(int argc, char** argv, Options& out);

// Hands --level to the play scene's tower once the map is known to be in the catalog of
// `assets`; false (message printed) when it is not.
bool applyLevel(const Options& options, const std::filesystem::path& assets);

// Where the assets are (a folder with catalog.json): `given` (--assets) or HOPSPIRE_ASSETS
// when set, else ../share/hopspire beside the binary (an installed game), the nearest assets/
// folder above the binary (a build in the source tree) or ./assets. Nothing when none has
// them, with `error` one line naming where it looked and how to point at another folder.
std::optional<std::filesystem::path> findAssets(const std::filesystem::path& given, const char* argv0,
                                                std::string& error);

} // namespace hopspire::app
