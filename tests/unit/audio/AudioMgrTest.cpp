/*
 * Tests AudioMgr's music and effect sources on a silent audio system, with time moved on by
 * running engine frames. The fixture puts a root object, an event bus, the saved settings and a
 * few clips into the registry, then initialises AudioMgr, which adds its two sources to the root.
 * Tests drive it through its play, pause and stop calls, or by changing a stored flag and sending
 * the matching event. Results are read from the sources or from the JSON snapshot. A last test
 * runs without the fixture to cover a missing root.
 */
#include "audio/AudioMgr.h"
#include "core/GameState.h"
#include "core/EEvent.h"
#include "core/EventMgr.h"
#include "core/Game.h"
#include "boot/Root.h"
#include "data/DataMgr.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "resources/ResMgr.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include "support/ScratchPath.h"

using namespace hopspire;

namespace {

// Fills in the description of a sound but no samples. The length is what the tests rely on, as it
// sets when a clip that does not loop ends.
std::shared_ptr<engine::AudioClip> clip(const std::string& name, float seconds) {
    auto c = std::make_shared<engine::AudioClip>();
    c->name = name;
    c->length = seconds;
    c->frequency = 22050;
    c->channels = 1;
    return c;
}

// Silent audio on a root object; the bus, the save record and a clip cache of three sounds
// (two short effects and a looping one) in the registry.
class Audio : public ::testing::Test {
protected:
    // The registry and the run's flags of this test alone.
    GameStateScope gameState;
    void SetUp() override {
        engine::AudioSystem::create(eng, true);
        auto& rootObj = eng.createObject("Root");
        root = &rootObj.addComponent<Root>();
        // The tests need Root as the carrier of the audio sources, so the component itself stays
        // disabled while frames run.
        root->setEnabled(false);
        Game::root = root;
        bus.init();
        Game::evnetMgr = &bus;
        Game::dataMgr = &data;
        res.clipDic["storage"] = clip("storage", 0.5f);
        res.clipDic["storageKeep"] = clip("storageKeep", 0.4f);
        res.clipDic["jump"] = clip("jump", 0.3f);
        res.clipDic["main"] = clip("main", 20);
        Game::resMgr = &res;
        // Built last, because init looks up the root in the registry and reports an error without
        // one.
        audio = std::make_unique<AudioMgr>();
        audio->init();
        Game::audioMgr = audio.get();
    }
    void TearDown() override {
        // AudioMgr goes first, while the bus, the root and the registry entries it was set up with
        // are still in place.
        audio.reset();
        gameState.restore();
    }
    void seconds(float s) {
        // Adding 0.5 rounds to the nearest frame, so 0.7 s gives 42 frames even if the float
        // product falls just short of 42.
        for (int i = 0; i < static_cast<int>(s * 60 + 0.5f); ++i) eng.runFrame(1.0f / 60);
    }
    GlobalSetting& settings() { return data.SaveData().GlobalSetting(); }

    engine::Engine eng;
    Root* root = nullptr;
    EventMgr bus;
    DataMgr data{scratch::path("hopspire-gameaudio-unused")};
    ResMgr res;
    std::unique_ptr<AudioMgr> audio;
};

TEST_F(Audio, TwoSourcesOnTheRootEffectFirst) {
    auto sources = root->object().getComponents<engine::AudioSource>();
    ASSERT_EQ(sources.size(), 2u);
    EXPECT_EQ(sources[0], audio->effect.get());
    EXPECT_EQ(sources[1], audio->music.get());
    EXPECT_FALSE(audio->effect->mute);
    EXPECT_FALSE(audio->music->mute) << "both start audible whatever the record holds";
}

TEST_F(Audio, MuteFollowsTheNegatedStoredFlag) {
    audio->playMusic("main", true);
    struct Case {
        bool stored;
        bool muted;
    };
    // Both sources start audible, so the three cases mute, unmute and mute again, covering both
    // directions of the switch.
    for (const Case& c : {Case{false, true}, Case{true, false}, Case{false, true}}) {
        SCOPED_TRACE(c.stored);
        const bool effectBefore = audio->effect->mute;
        settings().isMusicOff = c.stored;
        // The sound flag gets the opposite value, so a music handler that read the wrong flag
        // would fail the next check.
        settings().isSoundOff = !c.stored;
        bus.sendEvent(EEvent::MuteMusic, nullptr);
        EXPECT_EQ(audio->music->mute, c.muted);
        EXPECT_EQ(audio->effect->mute, effectBefore) << "the music switch leaves the effects alone";
        EXPECT_TRUE(audio->music->isPlaying()) << "muted or not, the music goes on";

        settings().isSoundOff = c.stored;
        bus.sendEvent(EEvent::MuteSound, nullptr);
        EXPECT_EQ(audio->effect->mute, c.muted);
    }
}

TEST_F(Audio, PlayEffectReplacesWhilePlayEffectOnceOverlaps) {
    audio->playEffect("storageKeep", true);
    audio->playEffectOnce("jump");
    EXPECT_EQ(audio->effect->clip->name, "storageKeep");
    EXPECT_TRUE(audio->effect->loop);
    // The jump clip lasts 0.3 s, so after 1 s the loop alone can keep the source playing.
    seconds(1);
    EXPECT_TRUE(audio->effect->isPlaying()) << "the looped effect outlives the one-shot";

    audio->playEffect("storage", false);
    EXPECT_EQ(audio->effect->clip->name, "storage");
    EXPECT_FALSE(audio->effect->loop);
    // Long enough for the 0.5 s clip to end; a loop left running underneath would still report
    // playing.
    seconds(0.7f);
    EXPECT_FALSE(audio->effect->isPlaying()) << "the loop was replaced, not kept under the new effect";
}

TEST_F(Audio, ReleasingAChargeStopsTheLoopAndPlaysTheJumpOnce) {
    audio->playEffect("storage", false);
    // Outlasts the 0.5 s storage clip, so the looping clip takes over after the first has ended.
    seconds(0.6f);
    audio->playEffect("storageKeep", true);
    seconds(1);
    audio->stopEffect();
    audio->playEffectOnce("jump");
    // The loop has just been stopped, so it is the one-shot that makes the source report playing.
    EXPECT_TRUE(audio->effect->isPlaying());
    EXPECT_EQ(audio->snapshot()["effect"]["clip"], "storageKeep") << "a one-shot leaves the clip alone";
    seconds(0.4f);
    EXPECT_FALSE(audio->effect->isPlaying()) << "the jump ended and the loop did not come back";
}

TEST_F(Audio, MissingClipsPlayNothingQuietly) {
    engine::LogCapture log;
    audio->playEffect("neverLoaded", true);
    audio->playEffectOnce("neverLoaded");
    audio->playMusic("neverLoaded", true);
    EXPECT_EQ(audio->effect->clip, nullptr);
    EXPECT_FALSE(audio->effect->isPlaying());
    EXPECT_FALSE(audio->music->isPlaying());
    // An unknown name is not treated as an error: the sources stay idle and nothing is logged as
    // one.
    EXPECT_EQ(log.errorCount(), 0);
}

TEST_F(Audio, MusicPausesResumesAndReportsItsState) {
    audio->playMusic("main", true);
    seconds(1);
    audio->pauseMusic();
    EXPECT_FALSE(audio->music->isPlaying());
    audio->resumeMusic();
    EXPECT_TRUE(audio->music->isPlaying());
    // One second has played, so the position is near 1. A restart from the beginning would read
    // close to 0, and the 0.9 leaves some slack.
    EXPECT_GT(audio->music->time(), 0.9f) << "resuming picks up where the pause left the music";
    // The effect source exists but has played nothing, so its clip is null inside a full entry.
    // Without sources, the whole entry is null instead.
    EXPECT_EQ(audio->snapshot(),
              nlohmann::json({{"music", {{"clip", "main"}, {"playing", true}, {"loop", true}, {"mute", false}}},
                              {"effect", {{"clip", nullptr}, {"playing", false}, {"loop", false}, {"mute", false}}}}));
    audio->stopMusic();
    EXPECT_FALSE(audio->music->isPlaying());
}

TEST(AudioWithoutRegistry, InitWithoutARootSaysSo) {
    engine::Engine eng;
    engine::Log::setConsole(false);
    engine::LogCapture log;
    AudioMgr audio;
    audio.init();
    // With no root there are no sources, so these calls must return without using one.
    audio.playEffect("jump", false);
    audio.playEffectOnce("jump");
    audio.stopEffect();
    audio.playMusic("main", true);
    engine::Log::setConsole(true);
    EXPECT_TRUE(log.contains("AudioMgr: no root in the registry"));
    EXPECT_EQ(audio.snapshot(), nlohmann::json({{"music", nullptr}, {"effect", nullptr}}));
}

} // namespace
