/*
 * Turns the command line into Options, and settles two matters that need the disk: where the asset
 * folder is and whether the chosen level is in its catalog. parseOptions lets CLI11 split the
 * arguments, then checks the values it kept as text, and returns either an exit code to leave with
 * or nothing, which means go on. applyLevel takes an asset folder such as findAssets returns, and
 * leaves its result in the tower map's override rather than in Options.
 */
#include "app/Options.h"

#include "gameplay/tower/TowerMap.h"
#include "platform/assets/AssetCatalog.h"

#include <CLI/CLI.hpp>

#include <cstdlib>
#include <iostream>
#include <regex>

namespace hopspire::app {

std::optional<int> parseOptions(int argc, char** argv, Options& o) {
    CLI::App cli{"hopspire: a charge-jump climbing game"};
    // Held as text so that their forms can be checked below with messages of their own; the
    // Options fields are set only once the text has passed.
    std::string now, screen, frames;
    std::vector<std::string> shots, statesAt;
    cli.add_flag("--headless", o.headless, "Run without a window or audio device, at fixed 1/60 s frames");
    cli.add_flag("--fps", o.fps, "Show the frame-rate overlay");
    cli.add_flag("--autoplay", o.autoplay,
                 "Climb the tower by itself, through the same touches a player makes; headless runs quit at the goal");
    cli.add_option("--frames", frames, "Run this many frames, then quit the normal way (saves)");
    cli.add_option("--input", o.inputFile, "Scripted input: JSON Lines, one action per line")->check(CLI::ExistingFile);
    cli.add_option("--state", o.stateFile, "Write a JSON snapshot of the game state here at exit");
    cli.add_option("--record", o.recordFile, "Write this run's input here at exit, as a script --input replays");
    cli.add_option("--data-dir", o.dataDir, "Folder of the save database (default $XDG_DATA_HOME/hopspire)");
    cli.add_option("--log", o.logFile, "Write the debug log (info and error lines) to this file");
    cli.add_option("--seed", o.seed, "Seed of the game's random numbers");
    cli.add_option("--now", now, "Local clock of a headless run at its start, YYYY-MM-DDTHH:MM:SS");
    cli.add_option("--screen", screen, "Screen size of a headless run in pixels, WxH (default 1080x2400)");
    cli.add_option("--channel", o.channel, "Publishing channel: android (the outside services) or none")
        ->check(CLI::IsMember({"android", "none"}));
    cli.add_option("--screenshot", shots, "Write frame FRAME as a PNG: FRAME:FILE (repeatable)");
    cli.add_option("--state-at", statesAt,
                   "Write the --state snapshot as it stands at the end of frame FRAME: FRAME:FILE (repeatable)");
    cli.add_option("--memory-log", o.memoryLog,
                   "Write the resident memory every 60 frames here, one JSON line each (frame, scene, residentKb)");
    cli.add_option("--assets", o.assetsDir,
                   "Folder of the game's assets (default: HOPSPIRE_ASSETS, else found beside the binary)");
    cli.add_option("--level", o.level, "Play this tower map (catalog address, e.g. levels/demo)");
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // --help and --version leave with 0; every bad command line is one line and status 2,
        // like the checks below.
        if (e.get_exit_code() == 0) return cli.exit(e);
        std::cerr << "hopspire: " << e.what() << " (hopspire --help lists the options)\n";
        return 2;
    }
    // An option given an empty value would quietly mean its default.
    for (const char* name : {"--now", "--level", "--frames", "--input", "--state", "--data-dir", "--log", "--screen",
                             "--assets", "--seed", "--record", "--memory-log"}) {
        // An option that was not given keeps its default and is passed over; only values that
        // really stood on the command line are looked at.
        const CLI::Option* opt = cli.get_option_no_throw(name);
        if (!opt || opt->count() == 0) continue;
        for (const std::string& value : opt->results()) {
            if (!value.empty()) continue;
            std::cerr << "hopspire: " << name << ": an empty value is not allowed\n";
            return 2;
        }
    }
    if (!frames.empty()) {
        // At most nine digits means std::stoi cannot overflow an int, as 999999999 still fits, so
        // the range can be tested after converting. The pattern also refuses signs and trailing
        // letters, such as "-5" or "10s".
        static const std::regex whole(R"([0-9]{1,9})");
        if (!std::regex_match(frames, whole) || std::stoi(frames) < 1 || std::stoi(frames) > Options::MaxFrames) {
            std::cerr << "hopspire: --frames: \"" << frames << "\" is not a number of frames from 1 to " << Options::MaxFrames
                      << "\n";
            return 2;
        }
        o.frames = std::stoi(frames);
    }
    if (!now.empty()) {
        auto t = engine::LocalDateTime::parse(now);
        if (!t) {
            std::cerr << "hopspire: --now: \"" << now << "\" is not a moment of the form YYYY-MM-DDTHH:MM:SS\n";
            return 2;
        }
        o.now = *t;
        // Noted separately because now already holds a default, so its value alone cannot show
        // whether the option was given. A windowed session uses the system clock unless this is
        // set.
        o.nowGiven = true;
    }
    if (!screen.empty()) {
        // Each side has two to five digits and no leading zero, so it lies between 10 and 99999.
        // "1080x2400" gives 1080 and 2400, while "9x16" and "0800x600" are refused.
        static const std::regex size(R"(([1-9][0-9]{1,4})x([1-9][0-9]{1,4}))");
        std::smatch m;
        if (!std::regex_match(screen, m, size)) {
            std::cerr << "hopspire: --screen: \"" << screen << "\" is not a size of the form WxH, e.g. 1080x2400\n";
            return 2;
        }
        o.screenWidth = std::stoi(m[1]);
        o.screenHeight = std::stoi(m[2]);
    }
    // Shared by both FRAME:FILE options. Only the colon right after the digits splits the value,
    // so "12:a:b.png" means frame 12 and the file "a:b.png". Whether the frame lies within the run
    // is left to preflight.
    auto frameFiles = [](const char* option, const std::vector<std::string>& given, const char* example,
                         std::vector<Options::Shot>& out) {
        static const std::regex form(R"(([0-9]{1,9}):(.+))");
        for (const auto& value : given) {
            std::smatch m;
            if (!std::regex_match(value, m, form)) {
                std::cerr << "hopspire: " << option << ": \"" << value << "\" is not of the form FRAME:FILE, e.g. "
                          << example << "\n";
                return false;
            }
            out.push_back({std::stoi(m[1]), m[2].str()});
        }
        return true;
    };
    if (!frameFiles("--screenshot", shots, "120:title.png", o.screenshots)) return 2;
    if (!frameFiles("--state-at", statesAt, "119:state-119.json", o.statesAt)) return 2;
    // Comes after the check of --frames itself, so a malformed count gets its own message instead
    // of this one.
    if (o.headless && !o.frames) {
        std::cerr << "hopspire: --headless needs --frames N (how many frames to run)\n";
        return 2;
    }
    return std::nullopt;
}

// With no level asked for, the override is left as it was and the call succeeds. Only the address
// and the kind are checked here; checkLevel in the preflight is what reads and parses the map. The
// override has to be set before a tower is built from it.
bool applyLevel(const Options& options, const std::filesystem::path& assets) {
    if (options.level.empty()) return true;
    std::string error;
    auto catalog = engine::AssetCatalog::load(assets, error);
    if (!catalog) {
        std::cerr << "--level: " << error << "\n";
        return false;
    }
    const engine::CatalogEntry* entry = catalog->find(options.level);
    if (!entry || entry->kind != "text") {
        std::cerr << "--level: \"" << options.level << "\" is not a tower map of the catalog (kind text)\n";
        return false;
    }
    tower::TowerMap::mapOverride = options.level;
    return true;
}

std::optional<std::filesystem::path> findAssets(const std::filesystem::path& given, const char* argv0,
                                                std::string& error) {
    namespace fs = std::filesystem;
    // Passed to the filesystem calls so that they report failure here instead of throwing; a
    // folder that cannot be examined then counts as one without assets.
    std::error_code ec;
    std::vector<std::string> tried;
    // Any catalog.json will do here (even a pipe): what is wrong with it is the loader's to say.
    auto holdsAssets = [&](const fs::path& dir) {
        tried.push_back(dir.string());
        return fs::exists(dir / "catalog.json", ec);
    };
    auto notFound = [&](std::string_view what) {
        error = std::string(what) + " (looked for catalog.json in ";
        for (std::size_t i = 0; i < tried.size(); ++i) error += (i ? ", " : "") + tried[i];
        error += "); point at the asset folder with --assets DIR or HOPSPIRE_ASSETS=DIR";
        return std::nullopt;
    };
    // A folder the player named is the only place to look.
    if (!given.empty()) {
        if (holdsAssets(given)) return given;
        return notFound("hopspire: --assets: no game assets there");
    }
    // A variable that is set but empty counts as unset, and the search goes on to the usual
    // places.
    if (const char* env = std::getenv("HOPSPIRE_ASSETS"); env && *env) {
        if (holdsAssets(env)) return fs::path(env);
        return notFound("hopspire: HOPSPIRE_ASSETS: no game assets there");
    }
    // On Linux this link leads to the running binary, and resolving it also follows symbolic
    // links, so a link to the game placed elsewhere still finds the real folder. If that fails,
    // argv[0] is taken relative to the current folder.
    fs::path exe = fs::canonical("/proc/self/exe", ec);
    if (ec && argv0) exe = fs::absolute(argv0, ec);
    if (!exe.empty()) {
        // Two levels up from the binary, then share: /usr/bin/hopspire looks in
        // /usr/share/hopspire.
        if (fs::path installed = exe.parent_path().parent_path() / "share" / "hopspire"; holdsAssets(installed))
            return installed;
        // Climbs from the binary's folder, so /src/build/hopspire tries /src/build/assets,
        // /src/assets and /assets. The root's parent is the root itself, so without the break the
        // loop would not end. These probes bypass holdsAssets, and the message gets one summary
        // entry instead of one for each folder.
        for (fs::path dir = exe.parent_path(); !dir.empty(); dir = dir.parent_path()) {
            if (fs::exists(dir / "assets" / "catalog.json", ec)) return dir / "assets";
            if (dir == dir.root_path()) break;
        }
        tried.push_back("assets/ in " + exe.parent_path().string() + " and each folder above");
    }
    if (fs::path here = fs::current_path(ec) / "assets"; holdsAssets(here)) return here;
    return notFound("hopspire: the game's assets are not found");
}

} // namespace hopspire::app
