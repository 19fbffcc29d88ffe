/*
 * Plays two small JSON clips on a scene object through the engine's Animation component and checks
 * the values and events they deliver. The fixture parses the clips, adds them to the component and
 * makes "open" the default. A Layer on the same object receives the curve values and the event
 * names. The tests step the engine in 0.05 s frames, so a frame count reads as a clip time: ten
 * frames are the whole of "open".
 */
#include "platform/anim/Animation.h"
#include "platform/anim/AnimationAsset.h"
#include "platform/anim/AnimationEventReceiver.h"
#include "platform/core/Animatable.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace {

struct Layer : Component, AnimationEventReceiver, Animatable {
    std::vector<std::string> events;
    std::vector<bool> playingAtEvent;
    float alpha = -1;
    void onAnimationEvent(std::string_view name) override {
        events.emplace_back(name);
        // Read inside the callback: after the frame, nobody could tell whether the clip had
        // stopped before or after its event.
        playingAtEvent.push_back(object().getComponent<Animation>()->isPlaying());
    }
    bool setAnimatedFloat(std::string_view p, float v) override {
        if (p != "alpha") return false;
        alpha = v;
        return true;
    }
};

const char* const Clips = R"({"clips": {
    "open": {"length": 0.5, "curves": [{"property": "alpha", "keys": [[0, 0], [0.5, 1]]}],
             "events": [{"time": 0.5, "function": "onOpenEnd"}]},
    "pulse": {"length": 0.2, "loop": true, "events": [{"time": 0.1, "function": "beat"}]}
}})";

class AnimationTest : public ::testing::Test {
protected:
    AnimationTest() {
        std::string error;
        asset = AnimationAsset::fromJson(Clips, error);
        // EXPECT rather than ASSERT, since ASSERT returns from the function and cannot be used in
        // a constructor.
        EXPECT_TRUE(asset) << error;
        SceneObject& o = engine.createObject("ResultLayer");
        layer = &o.addComponent<Layer>();
        anim = &o.addComponent<Animation>();
        for (auto& [name, clip] : asset->clips) anim->addClip(clip, name);
        anim->clip = "open";
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.runFrame(0.05f);
    }
    Engine engine{EngineConfig{}};
    std::shared_ptr<AnimationAsset> asset;
    Layer* layer = nullptr;
    Animation* anim = nullptr;
};

TEST_F(AnimationTest, TheEndEventOfAClipCallsItsHandlerOnceWhenTheClipEnds) {
    ASSERT_TRUE(anim->Play("open"));
    frames(9); // 0.45 s
    EXPECT_TRUE(layer->events.empty());
    EXPECT_TRUE(anim->isPlaying());
    // On the line from 0 to 1 over 0.5 s, 0.45 s gives 0.9.
    EXPECT_NEAR(layer->alpha, 0.9f, 1e-4f);
    frames(1);
    EXPECT_EQ(layer->events, (std::vector<std::string>{"onOpenEnd"}));
    EXPECT_EQ(layer->playingAtEvent, (std::vector<bool>{false})); // a handler may start the next clip
    EXPECT_FALSE(anim->isPlaying());
    EXPECT_FLOAT_EQ(layer->alpha, 1); // the last values stay
    frames(10);
    EXPECT_EQ(layer->events.size(), 1u);
}

TEST_F(AnimationTest, PlayingTheClipThatPlaysDoesNotRewindIt) {
    // Played every frame, as the crumbling platform does with its default clip.
    for (int i = 0; i < 10; ++i) {
        // If each Play rewound the clip, it would not get past 0.05 s and the event at 0.5 s would
        // not fire.
        anim->Play();
        frames(1);
    }
    EXPECT_EQ(layer->events, (std::vector<std::string>{"onOpenEnd"}));
    // Rewind alone sets the finished clip going again: ten more frames bring a second end event
    // with no further Play.
    ASSERT_TRUE(anim->Rewind("open"));
    frames(10);
    EXPECT_EQ(layer->events.size(), 2u);
}

TEST_F(AnimationTest, ALoopingClipFiresItsEventsOnEveryPass) {
    anim->Play("pulse");
    frames(20); // 1 s: five passes of 0.2 s
    // The beats fall at 0.1, 0.3, 0.5, 0.7 and 0.9 s.
    EXPECT_EQ(layer->events, std::vector<std::string>(5, "beat"));
    EXPECT_TRUE(anim->IsPlaying("pulse"));
    anim->Stop();
    // 0.2 s is a full pass, so a clip still running would have added a sixth beat.
    frames(4);
    EXPECT_EQ(layer->events.size(), 5u);
}

TEST_F(AnimationTest, PlayAutomaticallyStartsTheDefaultClip) {
    SceneObject& o = engine.createObject("Bubble");
    auto& l = o.addComponent<Layer>();
    auto& a = o.addComponent<Animation>();
    a.addClip(asset->clips.at("open"), "open");
    a.clip = "open";
    frames(10);
    EXPECT_EQ(l.events, (std::vector<std::string>{"onOpenEnd"}));
}

TEST_F(AnimationTest, MissingClipsAndUnheardEventsAreErrorLines) {
    LogCapture log;
    Log::setConsole(false);
    EXPECT_FALSE(anim->Play("close"));
    SceneObject& o = engine.createObject("Deaf");
    auto& a = o.addComponent<Animation>();
    // Leaves the explicit Play below as the one start of the clip.
    a.playAutomatically = false;
    a.addClip(asset->clips.at("open"), "open");
    a.Play("open");
    frames(10);
    Log::setConsole(true);
    EXPECT_TRUE(log.contains("no clip \"close\""));
    EXPECT_TRUE(log.contains("\"onOpenEnd\" has no receiver on \"Deaf\""));
    EXPECT_FALSE(a.isPlaying());
}

} // namespace
