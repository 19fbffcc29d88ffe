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
#include "support/ScratchPath.h"

namespace assets_test {

enum class Side { Left, Right, Up };

// Every hook it hears lands in a shared journal, with what the fields held at that moment.
struct Probe : engine::Component {
    bool b = false;
    int i = 0;
    float f = 0;
    double d = 0;
    std::string s;
    engine::Vec2 v2;
    engine::Vec3 v3;
    engine::Color c;
    std::vector<float> floats;
    std::vector<std::string> strings;
    std::vector<engine::Vec2> points;
    std::vector<engine::Vec3> points3;
    engine::Ref<engine::SceneObject> obj;
    engine::Ref<Probe> peer;
    std::vector<engine::Ref<engine::SceneObject>> objs;
    Side side = Side::Left;

    static inline std::vector<std::string> journal;

    static void describe(engine::Fields<Probe>& f) {
        f("b", &Probe::b)("i", &Probe::i)("f", &Probe::f)("d", &Probe::d)("s", &Probe::s);
        f("v2", &Probe::v2)("v3", &Probe::v3)("c", &Probe::c)("floats", &Probe::floats);
        f("strings", &Probe::strings)("points", &Probe::points)("points3", &Probe::points3);
        f("obj", &Probe::obj)("peer", &Probe::peer)("objs", &Probe::objs)("side", &Probe::side);
        // A second name for i, so the order fields are set in shows.
        f("alsoI", &Probe::i);
    }
    void awake() override {
        journal.push_back("awake " + object().name + " i=" + std::to_string(i) +
                          " obj=" + (obj ? obj->name : "-") + " peer=" + (peer ? peer->object().name : "-"));
    }
    void onEnable() override { journal.push_back("enable " + object().name); }
    void onDestroy() override { journal.push_back("destroy " + object().name); }
};

struct Marker : engine::Component {};

// An engine with the test components registered and a quiet log.
struct EngineFixture : ::testing::Test {
    engine::Engine engine;
    EngineFixture() {
        engine.registry().add<Probe>("Probe");
        engine.registry().add<Marker>("Marker");
        engine.layers().define(20, "Spire");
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
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    ~ScratchAssets() { std::filesystem::remove_all(dir); }
    void write(const std::string& file, const std::string& text) const {
        std::filesystem::create_directories((dir / file).parent_path());
        std::ofstream(dir / file, std::ios::binary) << text;
    }
    // Each template at templates/<address>.json; `extra` entries are raw catalog lines.
    engine::AssetCatalog catalog(const std::map<std::string, std::string>& templates,
                                 const std::string& extra = "") const {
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
