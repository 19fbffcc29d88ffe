/*
 * Checks the preloader: it requests a fixed list of templates and clips, counts each completion
 * whether or not the load worked, and reports itself finished at the last one. The tests start it
 * with init(), then run engine frames, because completions arrive while frames run and not inside
 * init(). Results are read from the counters, the caches and the captured log. Some tests register
 * their own clip decoder to watch the order of events or to supply clips that load, and one adds
 * an audio backend that records which clips it was given.
 */
#include "platform/assets/AssetCatalog.h"
#include "platform/assets/AssetLoader.h"
#include "platform/assets/TemplateAsset.h"
#include "platform/audio/AudioBackend.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "resources/ResMgr.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using hopspire::ResMgr;

namespace {

// An engine with a deterministic loader over the preload fixture: three of the fourteen
// templates exist, the other eleven files are missing, and the seven clips are not WAV.
class Preload : public ::testing::Test {
protected:
    // The missing files and unreadable clips of the fixture cause many expected error lines, so
    // console output is off until TearDown; the capture still gets them.
    void SetUp() override {
        engine::Log::setConsole(false);
        std::string error;
        auto catalog = engine::AssetCatalog::load(std::string(HOPSPIRE_TEST_DATA) + "/managers/preload", error);
        // If the catalog cannot be read, this fatal failure keeps the test body from running with
        // loader still null.
        ASSERT_TRUE(catalog) << error;
        loader = &eng.addSystem<engine::AssetLoader>(std::move(*catalog), true);
    }
    void TearDown() override { engine::Log::setConsole(true); }

    // Steps the engine at a fixed 60 frames a second, independent of real time.
    void frames(int n) {
        for (int i = 0; i < n; ++i) eng.runFrame(1.0f / 60);
    }

    engine::Engine eng;
    // Refers to the system created inside eng, so it must not be used after the engine is gone.
    engine::AssetLoader* loader = nullptr;
    engine::LogCapture log;
};

// Picks out the progress lines in the order they were logged, leaving out the loader's error
// lines.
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
    // Nothing has completed yet, so all 14 templates and 7 clips are still waiting.
    EXPECT_EQ(loader->pendingCount(), 21u);
}

TEST_F(Preload, FailedLoadsCountAndLookupsFindOnlyWhatLoaded) {
    ResMgr res;
    res.init(loader);
    EXPECT_EQ(res.getTemplate("ShuPian"), nullptr) << "nothing is cached before its completion";

    // Three frames are enough for all 21 completions, successes and failures alike.
    frames(3);
    EXPECT_EQ(res.loadCount, 21);
    EXPECT_TRUE(res.isPreLoadFinish);
    EXPECT_EQ(res.snapshot(), nlohmann::json({{"loadCount", 21}, {"totalCount", 21}, {"isPreLoadFinish", true}}));

    ASSERT_NE(res.getTemplate("ShuPian"), nullptr);
    EXPECT_EQ(res.getTemplate("ShuPian")->root().at("name"), "ShuPian");
    // A missing file is cached empty; a tag never requested is not cached at all.
    EXPECT_EQ(res.templateDic.count("SetLayer"), 1u);
    // The lookup returns null both for a failed load and for an unknown tag; only the cache's key
    // count tells them apart.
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
    // Failures take a number too, so the lines run from 1 to 21 without gaps or repeats.
    for (int i = 1; i <= 21; ++i) expected.push_back("loadCount == " + std::to_string(i));
    EXPECT_EQ(countLines(log), expected);
}

TEST_F(Preload, OnlyTheLastCompletionFinishesThePreload) {
    ResMgr res;
    // Decoding runs right before each completion, so a probe decoder sees the state the
    // previous completions left behind.
    std::vector<std::pair<int, bool>> seen;
    // Has to be registered before init() so that the clips pass through it. Setting error and
    // returning null makes each of them a failed load, which still counts.
    loader->registerKind("clip", [&](const engine::CatalogEntry&, std::string, std::string& error) {
        seen.emplace_back(res.loadCount, res.isPreLoadFinish);
        error = "probe clip";
        return std::shared_ptr<engine::Asset>();
    });
    res.init(loader);
    frames(3);
    ASSERT_EQ(seen.size(), 7u);
    // The last of the seven clips is also the last of all 21 loads: 20 are counted while it is
    // being decoded, and the finished flag must still be off.
    EXPECT_EQ(seen.back(), std::make_pair(20, false));
    EXPECT_TRUE(res.isPreLoadFinish);
}

// Tells which clips were readied for the device; plays nothing.
class ReadyingBackend : public engine::AudioBackend {
public:
    // Takes the callback that prepare() hands each clip to, so a test can record names and frames
    // without a sound device.
    explicit ReadyingBackend(std::function<void(const engine::AudioClip&)> readied) : readied_(std::move(readied)) {}
    const char* name() const override { return "readying"; }
    void prepare(const std::shared_ptr<const engine::AudioClip>& clip) override { readied_(*clip); }
    // Gives back -1 for every start; playing() and alive() report false to match.
    Voice start(const std::shared_ptr<const engine::AudioClip>&, bool, float) override { return -1; }
    void stop(Voice) override {}
    void pause(Voice) override {}
    void resume(Voice) override {}
    void setGain(Voice, float) override {}
    void setLoop(Voice, bool) override {}
    bool playing(Voice) const override { return false; }
    bool alive(Voice) const override { return false; }
    float position(Voice) const override { return 0; }

private:
    std::function<void(const engine::AudioClip&)> readied_;
};

TEST_F(Preload, EveryClipThatLoadsIsReadiedForTheDeviceOneAFrameInLoadOrder) {
    ResMgr res;
    std::vector<std::string> readied;
    std::vector<int> frameOf;
    // Installed before init() so that the backend is in place when the first clip completes. Each
    // name is stored with the frame in which the clip was readied.
    eng.addSystem<engine::AudioSystem>(std::make_unique<ReadyingBackend>([&](const engine::AudioClip& clip) {
        readied.push_back(clip.name);
        frameOf.push_back(eng.frameCount());
    }));
    // Replaces the clip decoder, as the fixture's own clip files do not decode.
    loader->registerKind("clip", [](const engine::CatalogEntry& entry, std::string, std::string& error) {
        const std::string& name = entry.address;
        if (name == "storage") { // a clip that fails to load is not readied
            error = "probe clip";
            return std::shared_ptr<engine::Asset>();
        }
        auto clip = std::make_shared<engine::AudioClip>();
        clip->name = name;
        clip->frequency = 22050;
        clip->channels = 1;
        // Sixty-four zero samples make a short silent clip that is not empty.
        clip->pcm.assign(64, 0);
        // The explicit conversion gives both return statements the same type, which the lambda's
        // deduced return type requires.
        return std::shared_ptr<engine::Asset>(clip);
    });
    res.init(loader);
    // Six clips at one a frame need at least six frames, so the three used elsewhere would be too
    // few.
    frames(10);
    ASSERT_TRUE(res.isPreLoadFinish);
    EXPECT_EQ(readied, (std::vector<std::string>{"main", "jump", "storageKeep", "uiClick", "savePoint", "liftRun"}));
    // Consecutive frame numbers show that no two clips share a frame and that no frame is skipped,
    // not even for the failed one.
    for (std::size_t i = 1; i < frameOf.size(); ++i) EXPECT_EQ(frameOf[i], frameOf[i - 1] + 1) << readied[i];
}

TEST_F(Preload, CompletionsAfterTheManagerIsGoneAreDropped) {
    auto res = std::make_unique<ResMgr>();
    res->init(loader);
    // Destroys the manager while its 21 requests are still pending. The loader must finish them
    // without calling back into the dead object: the queue drains, but no count line appears.
    res.reset();
    frames(3);
    EXPECT_TRUE(countLines(log).empty());
    EXPECT_EQ(loader->pendingCount(), 0u);
}

TEST(PreloadWithoutLoader, SaysSoAndNeverFinishes) {
    // No AssetLoader is added to this engine and init() is given none, so nothing can be requested
    // and the finished flag must stay off.
    engine::Engine eng;
    engine::Log::setConsole(false);
    engine::LogCapture log;
    ResMgr res;
    res.init();
    // Restored here by hand, since this test does not use the fixture whose TearDown does it.
    engine::Log::setConsole(true);
    EXPECT_TRUE(log.contains("ResMgr: the engine has no asset loader"));
    EXPECT_FALSE(res.isPreLoadFinish);
    EXPECT_EQ(res.getTemplate("MainScene"), nullptr);
}

} // namespace
