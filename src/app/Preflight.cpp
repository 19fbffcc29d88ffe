/*
 * Checks a run's output files, input script, service environment and assets, in that order, and
 * stops at the first fault with its message in error. The helpers each return false with the
 * message already set, so preflight only passes the failure on. The catalog, templates and level
 * map read here serve the check alone and are dropped; the parsed script is the one result handed
 * to the caller.
 */
#include "app/Preflight.h"

#include "boot/TemplateComponents.h"
#include "gameplay/tower/TowerMapReader.h"
#include "platform/assets/AssetCatalog.h"
#include "platform/assets/JsonText.h"
#include "platform/assets/TemplateAsset.h"
#include "platform/core/BoundedFile.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/PrivateFiles.h"
#include "platform/services/LocalServices.h"

#include <nlohmann/json.hpp>

namespace hopspire::app {

namespace {
bool canWrite(const char* option, const std::filesystem::path& file, std::string& error) {
    std::string why;
    if (engine::PrivateFiles::writable(file, why)) return true;
    error = std::string(option) + ": " + why;
    return false;
}

// Templates and JSON assets are parsed here once so a broken one stops the run at once
// instead of leaving a layer or scene that never opens: a template must also name only
// component types the game has.
bool checkAssets(const engine::AssetCatalog& catalog, std::string& error) {
    // Filled before the loop because namesKnownComponents compares each template's component names
    // with it.
    engine::ComponentRegistry registry;
    registerTemplateComponents(registry);
    for (const std::string& address : catalog.addresses()) {
        const engine::CatalogEntry* entry = catalog.find(address);
        // Other kinds are not opened here. A text asset is read only when it is the chosen level,
        // by checkLevel.
        if (entry->kind != "template" && entry->kind != "json") continue;
        // Messages name the file relative to the catalog's root, so they read the same wherever
        // the assets are installed.
        const std::string shown = entry->file.lexically_relative(catalog.root()).generic_string();
        std::string bytes, why;
        if (!engine::BoundedFile::read(entry->file, engine::BoundedFile::AssetLimit, bytes, why, shown)) {
            error = "asset \"" + address + "\": " + why;
            return false;
        }
        if (entry->kind == "template") {
            auto parsed = engine::TemplateAsset::parse(shown, bytes, why);
            // The parse result is tested first, so the component check runs only on a template
            // that exists. Both steps are given why for their reason.
            if (!parsed || !parsed->namesKnownComponents(registry, why)) {
                error = "asset \"" + address + "\": " + why;
                return false;
            }
            continue;
        }
        if (!engine::checkJsonText(bytes, why)) {
            error = "asset \"" + address + "\": " + shown + ": " + why;
            return false;
        }
    }
    return true;
}

// Makes the same address and kind test as applyLevel, then goes further and parses the map,
// keeping only whether that worked. A map with a fault is thus reported before the tower is built
// from it.
bool checkLevel(const engine::AssetCatalog& catalog, const std::string& level, std::string& error) {
    const engine::CatalogEntry* entry = catalog.find(level);
    if (!entry || entry->kind != "text") {
        error = "--level: \"" + level + "\" is not a tower map of the catalog (kind text)";
        return false;
    }
    std::string text, why;
    if (!engine::BoundedFile::read(entry->file, engine::BoundedFile::AssetLimit, text, why,
                                   entry->file.lexically_relative(catalog.root()).generic_string())) {
        error = "--level: " + why;
        return false;
    }
    if (!tower::readTowerMap(text, level, why)) {
        error = "--level: " + why;
        return false;
    }
    return true;
}
} // namespace

// The script is replaced only when an input file was given and passed its checks. The asset checks
// come after that, so on a false return it may already hold the new script.
bool preflight(const Options& options, const std::filesystem::path& assets, InputScript& script, std::string& error) {
    if (!options.stateFile.empty() && !canWrite("--state", options.stateFile, error)) return false;
    if (!options.recordFile.empty() && !canWrite("--record", options.recordFile, error)) return false;
    if (!options.memoryLog.empty() && !canWrite("--memory-log", options.memoryLog, error)) return false;
    auto frameFiles = [&](const char* option, const std::vector<Options::Shot>& given) {
        for (const auto& shot : given) {
            // Frames count from 0: with --frames 120 the last is 119, so a file asked for at frame
            // 120 would not be written. Without --frames there is no known last frame and the
            // check is skipped.
            if (options.frames && shot.frame >= *options.frames) {
                error = std::string(option) + ": frame " + std::to_string(shot.frame) +
                        " is past the last frame (--frames " + std::to_string(*options.frames) + " runs frames 0 to " +
                        std::to_string(*options.frames - 1) + ")";
                return false;
            }
            if (!canWrite(option, shot.file, error)) return false;
        }
        return true;
    };
    if (!frameFiles("--screenshot", options.screenshots) || !frameFiles("--state-at", options.statesAt)) return false;
    if (!options.inputFile.empty()) {
        auto loaded = InputScript::load(options.inputFile, error);
        if (!loaded) {
            // load has already put the file, line and reason in error, so only the option's name
            // goes in front.
            error = "--input: " + error;
            return false;
        }
        if (options.frames) {
            for (const ScriptAction& a : loaded->actions()) {
                // The actions are sorted by frame, so the first one found past the end is the
                // earliest such action, not necessarily the first in the file. Its stored line
                // number leads back to the right place.
                if (a.frame < *options.frames) continue;
                error = "--input: " + options.inputFile.string() + ":" + std::to_string(a.line) + ": frame " +
                        std::to_string(a.frame) + " is past the last frame (--frames " +
                        std::to_string(*options.frames) + " runs frames 0 to " +
                        std::to_string(*options.frames - 1) + ")";
                return false;
            }
        }
        script = std::move(*loaded);
    }
    // Only whether the environment can be read counts here; the values are dropped.
    if (!engine::LocalServiceEnvironment::read({}, error)) return false;
    auto catalog = engine::AssetCatalog::load(assets, error);
    if (!catalog) return false;
    if (!checkAssets(*catalog, error)) return false;
    if (!options.level.empty() && !checkLevel(*catalog, options.level, error)) return false;
    return true;
}

} // namespace hopspire::app
