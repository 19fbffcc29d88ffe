/*
 * Shared groundwork for the asset tests: a fixture that owns an engine and steps it by hand, and a
 * temporary asset root that writes template files plus a matching catalog.json and loads the
 * catalog from them. The fixture touches process-wide state, the probe journal and console
 * logging, so it resets the one on entry and restores the other on exit.
 */
#pragma once
#include "platform/assets/AssetCatalog.h"
#include "platform/assets/AssetLoader.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>
#include "support/FieldProbe.h"
#include "support/ScratchPath.h"

namespace assets_test {

using Probe = support::FieldProbe;
using Side = Probe::Side;

struct Marker : engine::Component {};

// An engine with the test components registered and a quiet log.
struct EngineFixture : ::testing::Test {
    engine::Engine engine;
    EngineFixture() {
        engine.registry().add<Probe>("Probe");
        engine.registry().add<Marker>("Marker");
        engine.layers().define(20, "Spire");
        // The journal is static and would otherwise carry entries over from an earlier test.
        Probe::journal.clear();
        engine::Log::setConsole(false);
    }
    ~EngineFixture() override { engine::Log::setConsole(true); }
    void frame() { engine.runFrame(1.0f / 60); }
};

// A scratch asset root: files by relative path, and a catalog of templates by address.
struct ScratchAssets {
    std::filesystem::path dir;
    ScratchAssets() {
        dir = scratch::path("hop_assets");
        // Clears leftovers, so stale files cannot satisfy a lookup.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    ~ScratchAssets() { std::filesystem::remove_all(dir); }
    void write(const std::string& file, const std::string& text) const {
        std::filesystem::create_directories((dir / file).parent_path());
        // The temporary stream closes at the end of this statement, so the file is complete before
        // anything reads it. Binary mode keeps line endings as given.
        std::ofstream(dir / file, std::ios::binary) << text;
    }
    // Each template at templates/<address>.json; `extra` entries are raw catalog lines.
    engine::AssetCatalog catalog(const std::map<std::string, std::string>& templates,
                                 const std::string& extra = "") const {
        // Addresses go into the JSON unescaped, so they must not contain quotes or backslashes.
        // "T" becomes an entry with the file "templates/T.json" and the kind "template"; entries
        // follow the map's sorted order, with the extra text last.
        std::string entries;
        for (auto& [address, text] : templates) {
            write("templates/" + address + ".json", text);
            entries += (entries.empty() ? "" : ",\n") + ("\"" + address + "\": {\"file\": \"templates/" + address +
                                                         ".json\", \"kind\": \"template\"}");
        }
        if (!extra.empty()) entries += (entries.empty() ? "" : ",\n") + extra;
        write("catalog.json", "{\"assets\": {" + entries + "}}");
        std::string error;
        auto c = engine::AssetCatalog::load(dir, error);
        EXPECT_TRUE(c) << error;
        return c ? std::move(*c) : engine::AssetCatalog{};
    }
};

} // namespace assets_test
