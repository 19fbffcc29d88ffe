#include "platform/assets/AssetCatalog.h"
#include "platform/assets/AssetLoader.h"
#include "platform/assets/TemplateAsset.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "resources/ResMgr.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

using hopspire::ResMgr;

namespace {

// An engine with a deterministic loader over the preload fixture: three of the fourteen
// templates exist, the other eleven files are missing, and the seven clips are not WAV.
class Preload : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::setConsole(false);
        std::string error;
        auto catalog = engine::AssetCatalog::load(std::string(HOPSPIRE_TEST_DATA) + "/managers/preload", error);
        ASSERT_TRUE(catalog) << error;
        loader = &eng.addSystem<engine::AssetLoader>(std::move(*catalog), true);
    }
    void TearDown() override { engine::Log::setConsole(true); }

    void frames(int n) {
        for (int i = 0; i < n; ++i) eng.runFrame(1.0f / 60);
    }

    engine::Engine eng;
    engine::AssetLoader* loader = nullptr;
    engine::LogCapture log;
};

std::vector<std::string> countLines(const engine::LogCapture& log) {
    std::vector<std::string> out;
    for (const auto& line : log.lines())
        if (line.text.starts_with("loadCount == ")) out.push_back(line.text);
    return out;
}

TEST_F(Preload, RequestsEveryTemplateAndClipOnceInListOrder) {
    ResMgr res;
    res.init(loader);
    EXPECT_EQ(res.templateList,
              (std::vector<std::string>{"MainScene", "GameScene", "Dialog", "MainSceneLayer", "SetLayer", "AdsLayer",
                                        "GuideLayer", "EnsureLayer", "PassLayer", "UseChessLayer", "PrivacyLayer",
                                        "CharacterUnit", "JumpFXUnit", "ShuPian"}));
    EXPECT_EQ(res.audioList, (std::vector<std::string>{"main", "jump", "storage", "storageKeep", "uiClick",
                                                       "savePoint", "liftRun"}));
    EXPECT_TRUE(res.spriteList.empty());
    // All 21 are counted before any completion can arrive.
    EXPECT_EQ(res.totalCount, 21);
    EXPECT_EQ(res.loadCount, 0);
    EXPECT_FALSE(res.isPreLoadFinish);
    EXPECT_EQ(loader->pendingCount(), 21u);
}

TEST_F(Preload, FailedLoadsCountAndLookupsFindOnlyWhatLoaded) {
    ResMgr res;
    res.init(loader);
    EXPECT_EQ(res.getTemplate("ShuPian"), nullptr) << "nothing is cached before its completion";

    frames(3);
    EXPECT_EQ(res.loadCount, 21);
    EXPECT_TRUE(res.isPreLoadFinish);
    EXPECT_EQ(res.snapshot(), nlohmann::json({{"loadCount", 21}, {"totalCount", 21}, {"isPreLoadFinish", true}}));

    ASSERT_NE(res.getTemplate("ShuPian"), nullptr);
    EXPECT_EQ(res.getTemplate("ShuPian")->root().at("name"), "ShuPian");
    // A missing file is cached empty; a tag never requested is not cached at all.
    EXPECT_EQ(res.templateDic.count("SetLayer"), 1u);
    EXPECT_EQ(res.getTemplate("SetLayer"), nullptr);
    EXPECT_EQ(res.getTemplate("NoSuchTag"), nullptr);
    EXPECT_EQ(res.clipDic.count("main"), 1u);
    EXPECT_EQ(res.GetAudioClip("main"), nullptr);
    EXPECT_EQ(res.GetAudioClip("neverRequested"), nullptr);
    EXPECT_EQ(res.getSprite("anything"), nullptr);
    // The loader reported each failure; the preloader itself adds no error.
    EXPECT_GE(log.errorCount(), 11 + 7);
    EXPECT_EQ(log.count("ResMgr"), 0);
}

TEST_F(Preload, LogsOneCountLinePerCompletionInCompletionOrder) {
    ResMgr res;
    res.init(loader);
    frames(3);
    std::vector<std::string> expected;
    for (int i = 1; i <= 21; ++i) expected.push_back("loadCount == " + std::to_string(i));
    EXPECT_EQ(countLines(log), expected);
}

TEST_F(Preload, OnlyTheLastCompletionFinishesThePreload) {
    ResMgr res;
    // Decoding runs right before each completion, so a probe decoder sees the state the
    // previous completions left behind.
    std::vector<std::pair<int, bool>> seen;
    loader->registerKind("clip", [&](const engine::CatalogEntry&, std::string, std::string& error) {
        seen.emplace_back(res.loadCount, res.isPreLoadFinish);
        error = "probe clip";
        return std::shared_ptr<engine::Asset>();
    });
    res.init(loader);
    frames(3);
    ASSERT_EQ(seen.size(), 7u);
    EXPECT_EQ(seen.back(), std::make_pair(20, false));
    EXPECT_TRUE(res.isPreLoadFinish);
}

TEST_F(Preload, CompletionsAfterTheManagerIsGoneAreDropped) {
    auto res = std::make_unique<ResMgr>();
    res->init(loader);
    res.reset();
    frames(3);
    EXPECT_TRUE(countLines(log).empty());
    EXPECT_EQ(loader->pendingCount(), 0u);
}

TEST(PreloadWithoutLoader, SaysSoAndNeverFinishes) {
    engine::Engine eng;
    engine::Log::setConsole(false);
    engine::LogCapture log;
    ResMgr res;
    res.init();
    engine::Log::setConsole(true);
    EXPECT_TRUE(log.contains("ResMgr: the engine has no asset loader"));
    EXPECT_FALSE(res.isPreLoadFinish);
    EXPECT_EQ(res.getTemplate("MainScene"), nullptr);
}

} // namespace
