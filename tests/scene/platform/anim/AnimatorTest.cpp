/*
 * Runs state machines written as JSON through the engine's Animator and checks which state they
 * reach, what their clips write and which hooks their behaviours hear. A Puppet on the child
 * "body" keeps the last values written, and StateProbe behaviours add to static lists shared by
 * all probes. Most tests use the fixture's frog machine or a small one of their own, stepped by
 * whole engine frames or by calling update on one animator. Two tests compare animators that fall
 * quiet with twins kept awake by a behaviour. The rest check that bad files name the faulty place
 * and that a controller loads by its address.
 */
#include "platform/anim/AnimationAsset.h"
#include "platform/anim/Animator.h"
#include "platform/assets/AssetCatalog.h"
#include "platform/assets/AssetLoader.h"
#include "platform/core/Animatable.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include <map>
#include <string>
#include <vector>

using namespace engine;

namespace {

// Records what clips write into it.
struct Puppet : Component, Animatable {
    std::map<std::string, float> floats;
    // Each write replaces the last one, so a test reads the latest value. A property that was not
    // written reads as an empty string, because operator[] creates the entry.
    std::map<std::string, std::string> strings;
    bool setAnimatedFloat(std::string_view p, float v) override {
        if (p == "nope") return false;
        floats[std::string(p)] = v;
        return true;
    }
    bool setAnimatedString(std::string_view p, std::string_view v) override {
        strings[std::string(p)] = std::string(v);
        return true;
    }
};

// Every hook it hears, with the state's normalized time at that moment.
struct StateProbe : StateMachineBehaviour {
    // Filled from the "fields" object in the JSON. It starts each journal line, which tells apart
    // probes that write to the same list.
    std::string tag;
    float scale = 0;
    // Static because the machine makes the probes from JSON and the test holds no pointer to them.
    // Entries would carry over from one test to the next if the fixture did not clear them.
    static inline std::vector<std::string> journal;
    // Carries no tag, so it can be read only where a single probe is being updated.
    static inline std::vector<float> times;
    // Ties JSON field names to members. A field not listed here, or a value of the wrong type,
    // makes the whole asset fail to parse, as BadFilesSayWhereTheyWentWrong checks with "colour"
    // and "big".
    static void describe(BehaviourFields<StateProbe>& f) {
        f("tag", &StateProbe::tag);
        f("scale", &StateProbe::scale);
    }
    void OnStateEnter(Animator&, const AnimatorStateInfo& i, int) override { journal.push_back(tag + ":enter:" + i.name); }
    void OnStateUpdate(Animator&, const AnimatorStateInfo& i, int) override { times.push_back(i.normalizedTime); }
    void OnStateExit(Animator&, const AnimatorStateInfo& i, int) override { journal.push_back(tag + ":exit:" + i.name); }
};

// Idle loops and has a changing alpha; Jump writes one fixed sprite and leaves only on parameters,
// which is what the quiet tests need. Those tests also search this text for the opening of the
// Jump state, so its spacing must stay as it is or their searches must change with it.
const char* const Machine = R"({
  "clips": {
    "idle": {"length": 2, "loop": true,
             "curves": [{"path": "body", "property": "sprite", "keys": [[0, "idle0"], [1, "idle1"]]},
                        {"path": "body", "property": "alpha", "keys": [[0, 0], [2, 1]]}]},
    "hold": {"length": 1, "loop": false, "curves": [{"path": "body", "property": "sprite", "keys": [[0, "hold"]]}]},
    "jump": {"length": 1, "curves": [{"path": "body", "property": "sprite", "keys": [[0, "jump"]]}]}
  },
  "parameters": [
    {"name": "IsHold", "type": "Trigger"}, {"name": "IsGround", "type": "Bool", "default": true},
    {"name": "Velocity", "type": "Float"}, {"name": "Mode", "type": "Int"}, {"name": "Unused", "type": "Trigger"}
  ],
  "defaultState": "Idle",
  "states": [
    {"name": "Idle", "clip": "idle", "behaviours": [{"type": "Probe", "fields": {"tag": "idle", "scale": 2}}],
     "transitions": [{"to": "Hold", "conditions": [{"parameter": "IsHold", "mode": "If"}]}]},
    {"name": "Hold", "clip": "hold",
     "transitions": [{"to": "Jump", "conditions": [{"parameter": "IsGround", "mode": "IfNot"}]},
                     {"to": "Idle", "hasExitTime": true, "exitTime": 0.5}]},
    {"name": "Jump", "clip": "jump",
     "transitions": [{"to": "Idle", "conditions": [{"parameter": "IsGround", "mode": "If"},
                                                   {"parameter": "Velocity", "mode": "Less", "threshold": 0.1}]}]},
    {"name": "Fall", "clip": "jump"}
  ],
  "anyStateTransitions": [{"to": "Fall", "conditions": [{"parameter": "Velocity", "mode": "Less", "threshold": -5}],
                           "canTransitionToSelf": false}]
})";

class AnimatorTest : public ::testing::Test {
protected:
    // Must run before the fixture's constructor parses Machine: a behaviour type that is not
    // registered makes fromJson fail.
    static void SetUpTestSuite() { StateMachineBehaviourRegistry::instance().add<StateProbe>("Probe"); }
    AnimatorTest() {
        StateProbe::journal.clear();
        StateProbe::times.clear();
        std::string error;
        asset = AnimationAsset::fromJson(Machine, error);
        EXPECT_TRUE(asset) << error;
        SceneObject& root = engine.createObject("frog");
        // The name must match the "path" of the clips' curves, which is looked up below the object
        // that holds the animator.
        puppet = &engine.createObject("body", &root).addComponent<Puppet>();
        animator = &root.addComponent<Animator>();
        animator->setController(asset->controller);
    }
    void frames(int n) {
        // Frames of 0.1 s make 20 frames one pass of the 2 s idle clip.
        for (int i = 0; i < n; ++i) engine.runFrame(0.1f);
    }

    Engine engine{EngineConfig{}};
    std::shared_ptr<AnimationAsset> asset;
    Puppet* puppet = nullptr;
    Animator* animator = nullptr;
};

TEST_F(AnimatorTest, StartsInTheDefaultStateAndSamplesItsClipOnChildrenByPath) {
    frames(1);
    EXPECT_EQ(animator->currentStateName(), "Idle");
    EXPECT_EQ(puppet->strings["sprite"], "idle0");
    // 0.1 s of the 2 s ramp from 0 to 1.
    EXPECT_NEAR(puppet->floats["alpha"], 0.05f, 1e-4f); // linear between keys
    frames(10);                                          // 1.1 s
    EXPECT_EQ(puppet->strings["sprite"], "idle1");      // a string key holds until the next
    EXPECT_NEAR(puppet->floats["alpha"], 0.55f, 1e-4f);
    frames(10); // 2.1 s: the loop wrapped
    EXPECT_EQ(puppet->strings["sprite"], "idle0");
    EXPECT_NEAR(puppet->floats["alpha"], 0.05f, 1e-3f);
}

TEST_F(AnimatorTest, ATriggerIsUsedUpByTheTransitionThatReadsIt) {
    frames(1);
    animator->SetTrigger("Unused");
    animator->SetTrigger("IsHold");
    frames(1);
    // Idle's transition reads IsHold alone, so it is the one trigger cleared; Unused stays set.
    EXPECT_EQ(animator->currentStateName(), "Hold");
    EXPECT_FALSE(animator->GetBool("IsHold"));
    EXPECT_TRUE(animator->GetBool("Unused")); // no transition took it
    // Leaving Hold: the exit time (half of its 1 s clip) is not reached before 0.5 s.
    frames(4);
    EXPECT_EQ(animator->currentStateName(), "Hold");
    // Hold began at 0 in the frame that entered it, so the four frames above brought it to 0.4 and
    // this one brings it to 0.5, where the transition without conditions may go.
    frames(1);
    EXPECT_EQ(animator->currentStateName(), "Idle");
    // Hold has no behaviour, so the journal passes straight from leaving Idle to entering it
    // again.
    EXPECT_EQ(StateProbe::journal, (std::vector<std::string>{"idle:enter:Idle", "idle:exit:Idle", "idle:enter:Idle"}));
}

TEST_F(AnimatorTest, ConditionsPickTheFirstTransitionThatHolds) {
    frames(1);
    animator->SetTrigger("IsHold");
    frames(1);
    animator->SetBool("IsGround", false); // Hold -> Jump beats the exit-time transition
    frames(1);
    EXPECT_EQ(animator->currentStateName(), "Jump");
    animator->SetBool("IsGround", true);
    // 0.2 is not below the threshold of 0.1, so IsGround alone does not lead back to Idle.
    animator->SetFloat("Velocity", 0.2f); // both conditions must hold
    frames(2);
    EXPECT_EQ(animator->currentStateName(), "Jump");
    // 0 is below 0.1 and still above the -5 of the any-state transition, so Idle is the state
    // reached, not Fall.
    animator->SetFloat("Velocity", 0.0f);
    frames(1);
    EXPECT_EQ(animator->currentStateName(), "Idle");

    // Any-state transitions come first, but not back into the state itself.
    animator->SetFloat("Velocity", -6);
    frames(1);
    EXPECT_EQ(animator->currentStateName(), "Fall");
    StateProbe::journal.clear();
    // Velocity is still -6, so the any-state condition holds in each of these frames;
    // canTransitionToSelf being false is what keeps Fall from being entered again.
    frames(3);
    EXPECT_EQ(animator->currentStateName(), "Fall");
}

TEST_F(AnimatorTest, StateBehavioursSeeTheNormalizedTimeOfTheirState) {
    frames(10); // 1 s into the 2 s idle clip
    // One update per frame, the first included. Time moves before the hook is called, so the first
    // reading is 0.1 / 2 = 0.05 and not 0.
    ASSERT_EQ(StateProbe::times.size(), 10u);
    EXPECT_NEAR(StateProbe::times.front(), 0.05f, 1e-4f);
    EXPECT_NEAR(StateProbe::times.back(), 0.5f, 1e-4f);
    frames(20); // normalized time keeps counting passes
    // 30 frames are 3 s, one and a half passes of 2 s. The clip wraps when it is sampled, but the
    // number given to behaviours does not.
    EXPECT_NEAR(StateProbe::times.back(), 1.5f, 1e-3f);
    auto behaviours = animator->behavioursOf("Idle");
    ASSERT_EQ(behaviours.size(), 1u);
    // The machine's own instance, with the fields its JSON gave it.
    auto* probe = dynamic_cast<StateProbe*>(behaviours[0]);
    ASSERT_TRUE(probe);
    EXPECT_EQ(probe->tag, "idle");
    EXPECT_FLOAT_EQ(probe->scale, 2);
}

// Each case builds a machine whose one transition, from A to B, has the condition under test. A
// single update must take it or leave it. The rows with equal values show that Greater and Less
// are strict.
TEST_F(AnimatorTest, EachConditionModeHoldsOnlyWhenItShould) {
    struct Case {
        const char* mode;
        const char* type;
        // Pasted into the JSON as it stands, so it must be a valid literal for the parameter's
        // type.
        const char* value; // JSON default of the parameter
        float threshold;
        bool holds;
    };
    const std::vector<Case> cases = {
        {"Greater", "Float", "1.5", 1, true},  {"Greater", "Float", "1.0", 1, false},
        {"Less", "Float", "0.5", 1, true},     {"Less", "Int", "1", 1, false},
        {"Equals", "Int", "3", 3, true},       {"Equals", "Int", "2", 3, false},
        {"NotEqual", "Int", "2", 3, true},     {"NotEqual", "Int", "3", 3, false},
        {"If", "Bool", "true", 0, true},       {"If", "Bool", "false", 0, false},
        {"IfNot", "Bool", "false", 0, true},   {"IfNot", "Trigger", "true", 0, false},
    };
    for (const auto& c : cases) {
        std::string json = std::string(R"({"parameters": [{"name": "p", "type": ")") + c.type +
                           R"(", "default": )" + c.value + R"(}], "states": [{"name": "A", "transitions": [
            {"to": "B", "conditions": [{"parameter": "p", "mode": ")" + c.mode +
                           R"(", "threshold": )" + std::to_string(c.threshold) + R"(}]}]}, {"name": "B"}]})";
        std::string error;
        auto a = AnimationAsset::fromJson(json, error);
        ASSERT_TRUE(a) << error;
        SceneObject& o = engine.createObject("machine");
        auto& an = o.addComponent<Animator>();
        an.setController(a->controller);
        // Called directly, so no engine frame runs and only this animator moves. The parameter's
        // default is already in force at the first update.
        an.update(0.1f);
        // No defaultState is given, so the machine starts in A, the first state listed.
        EXPECT_EQ(an.currentStateName(), c.holds ? "B" : "A") << c.mode << " " << c.type << " " << c.value;
    }
}

TEST_F(AnimatorTest, ATransitionWithADurationRunsTheSourceUntilItEnds) {
    std::string error;
    auto a = AnimationAsset::fromJson(R"({"parameters": [{"name": "go", "type": "Trigger"}],
        "states": [{"name": "A", "behaviours": [{"type": "Probe", "fields": {"tag": "a"}}],
                    "transitions": [{"to": "B", "duration": 0.25, "conditions": [{"parameter": "go", "mode": "If"}]}]},
                   {"name": "B", "behaviours": [{"type": "Probe", "fields": {"tag": "b"}}]}]})",
                                      error);
    ASSERT_TRUE(a) << error;
    SceneObject& o = engine.createObject("machine");
    auto& an = o.addComponent<Animator>();
    an.setController(a->controller);
    an.update(0.1f);
    an.SetTrigger("go");
    // The transition starts here and B is already the current state, though A has not yet been
    // left.
    an.update(0.1f);
    EXPECT_EQ(an.currentStateName(), "B");
    EXPECT_TRUE(an.IsInTransition());
    an.update(0.1f);
    an.update(0.1f);
    // Two updates into the transition make 0.2, still short of 0.25; the next one makes 0.3 and
    // ends it.
    EXPECT_TRUE(an.IsInTransition());
    an.update(0.1f);
    EXPECT_FALSE(an.IsInTransition());
    // B is entered when the transition starts and A is left when it ends, so the two overlap. The
    // fixture's own animator adds nothing, because no engine frame runs in this test.
    EXPECT_EQ(StateProbe::journal, (std::vector<std::string>{"a:enter:A", "b:enter:B", "a:exit:A"}));
}

// A state that writes the same sprite at every moment and only a parameter can leave falls
// quiet: its clock must still run exactly as a full update runs it (a twin whose same state
// has a behaviour, so never quiet, says how), and the next parameter set wakes it.
TEST_F(AnimatorTest, AQuietStateKeepsItsClockAndWakesOnAParameter) {
    // Both play Jump at a speed of its own; the twin's Jump also has a behaviour.
    const std::string jump = R"({"name": "Jump", "clip": "jump",)";
    auto machine = [&](const std::string& extra) {
        std::string m = Machine;
        // If Machine no longer held this text, find would return npos and replace would throw
        // std::out_of_range, so the test cannot go on with an unchanged machine.
        m.replace(m.find(jump), jump.size(), jump + R"( "speed": 1.3,)" + extra);
        return m;
    };
    std::string error;
    auto quietAsset = AnimationAsset::fromJson(machine(""), error);
    ASSERT_TRUE(quietAsset) << error;
    auto twinAsset = AnimationAsset::fromJson(machine(R"( "behaviours": [{"type": "Probe", "fields": {"tag": "twin"}}],)"), error);
    ASSERT_TRUE(twinAsset) << error;
    // Takes the place of the fixture's controller before the first frame, so both animators start
    // from the same point.
    animator->setController(quietAsset->controller);
    SceneObject& twinRoot = engine.createObject("twin");
    auto* twinPuppet = &engine.createObject("body", &twinRoot).addComponent<Puppet>();
    auto* twin = &twinRoot.addComponent<Animator>();
    twin->setController(twinAsset->controller);

    // Uneven steps make rounding show: a clock that added up the time in another way would soon
    // differ in its last bits.
    const float dts[] = {0.1f, 0.013f, 0.0217f, 1.0f / 60, 0.0333f};
    // Whatever is done to one is done to the other, so a difference can come only from falling
    // quiet.
    auto both = [&](auto&& f) {
        f(*animator);
        f(*twin);
    };
    auto run = [&](int n) {
        // The index starts again with each call, so run(1) is always a step of 0.1 s.
        for (int i = 0; i < n; ++i) engine.runFrame(dts[i % 5]);
    };
    both([](Animator& a) { a.speed = 1.7f; });
    run(1);
    both([](Animator& a) { a.SetTrigger("IsHold"); });
    run(1);
    both([](Animator& a) { a.SetBool("IsGround", false); });
    // The frame that enters Jump only starts it; the animator falls quiet at the update after
    // that.
    run(2); // into Jump, then its first update
    ASSERT_EQ(animator->currentStateName(), "Jump");
    ASSERT_EQ(twin->currentStateName(), "Jump");
    EXPECT_TRUE(animator->quiet());
    EXPECT_FALSE(twin->quiet());
    EXPECT_EQ(puppet->strings["sprite"], "jump");
    for (int i = 0; i < 250; ++i) {
        engine.runFrame(dts[i % 5]);
        ASSERT_TRUE(animator->quiet());
        // Compared exactly, not with a tolerance. Asking for the state must not wake the animator
        // either, since the next round expects it still quiet.
        ASSERT_EQ(animator->GetCurrentAnimatorStateInfo().normalizedTime, twin->GetCurrentAnimatorStateInfo().normalizedTime)
            << "frame " << i;
    }

    // Landing: the parameters that lead back to Idle wake it, and Idle's clip shows.
    both([](Animator& a) { a.SetBool("IsGround", true); });
    // Setting the parameter wakes it at once, before any frame has run. Velocity is still 0, below
    // 0.1, so IsGround was the one condition missing.
    EXPECT_FALSE(animator->quiet());
    run(1);
    EXPECT_EQ(animator->currentStateName(), "Idle");
    EXPECT_EQ(puppet->strings["sprite"], twinPuppet->strings["sprite"]);

    // Enabled again, a quiet animator writes its state's values once more.
    both([](Animator& a) { a.SetBool("IsGround", false); });
    both([](Animator& a) { a.SetTrigger("IsHold"); });
    // Three frames: Idle to Hold by the trigger, Hold to Jump because IsGround is false, then the
    // update that lets Jump fall quiet.
    run(3);
    ASSERT_EQ(animator->currentStateName(), "Jump");
    ASSERT_TRUE(animator->quiet());
    // Written behind the animator's back. A quiet animator does not write, so the value is
    // replaced only if being enabled again makes it do so.
    puppet->strings["sprite"] = "scribbled";
    animator->setEnabled(false);
    run(1);
    animator->setEnabled(true);
    run(1);
    EXPECT_EQ(puppet->strings["sprite"], "jump");
}

// Quiet animators whose clocks read alike share one, moved on by one of them in its late
// update. Each must still read as a twin that is never quiet (its Jump has a behaviour), frame
// by frame: pairs that fall quiet together, later or at another speed; woken by a parameter in
// the update or the late update pass, before or after their turn, while one of them holds the
// watch; switched off and on; and gone.
TEST_F(AnimatorTest, QuietAnimatorsSharingAClockEachReadAsTheirTwin) {
    // Runs a given function in its own turn of the update or late update pass. Where it was
    // created relative to the animators decides whether they are poked before or after their turn.
    struct Poker : Component {
        std::function<void()> onUpdate, onLate;
        void update(float) override {
            if (onUpdate) onUpdate();
        }
        void lateUpdate(float) override {
            if (onLate) onLate();
        }
    };
    // Created before all the pairs; "middle" comes after the third pair and "late" after the last.
    // Moving any of these creations changes which cases the pokes cover.
    auto& early = engine.createObject("early").addComponent<Poker>();
    std::string error;
    // 32 is the length of the text searched for, so the two must change together. The behaviour
    // put in is what keeps the twin's Jump from falling quiet.
    auto twinAsset = AnimationAsset::fromJson(
        std::string(Machine).replace(std::string(Machine).find(R"({"name": "Jump", "clip": "jump",)"), 32,
                                     R"({"name": "Jump", "clip": "jump", "behaviours": [{"type": "Probe"}],)"),
        error);
    ASSERT_TRUE(twinAsset) << error;
    struct Pair {
        Animator* quiet;
        Animator* twin;
        float speed;
        int jumpAt; // the frame it is sent into Jump
    };
    std::vector<Pair> pairs;
    auto make = [&](const std::string& name, const std::shared_ptr<AnimationAsset>& a) {
        SceneObject& root = engine.createObject(name);
        engine.createObject("body", &root).addComponent<Puppet>();
        auto* an = &root.addComponent<Animator>();
        an->setController(a->controller);
        return an;
    };
    const struct {
        float speed;
        int jumpAt;
    } kinds[] = {{1.7f, 2}, {1.7f, 2}, {1.7f, 4}, {0.9f, 2}, {1.7f, 2}};
    Poker* middle = nullptr;
    for (std::size_t i = 0; i < std::size(kinds); ++i) {
        Animator* q = make("quiet" + std::to_string(i), asset);
        Animator* t = make("twin" + std::to_string(i), twinAsset);
        pairs.push_back({q, t, kinds[i].speed, kinds[i].jumpAt});
        if (i == 2) middle = &engine.createObject("middle").addComponent<Poker>();
    }
    auto& late = engine.createObject("late").addComponent<Poker>();
    for (Pair& p : pairs)
        for (Animator* a : {p.quiet, p.twin}) {
            a->speed = p.speed;
            // Keeps Jump from returning to Idle: Velocity starts at 0 and already meets the other
            // condition.
            a->SetBool("IsGround", false);
        }

    const float dts[] = {0.1f, 0.013f, 0.0217f, 1.0f / 60, 0.0333f};
    // Who is poked in which pass and frame: the first quiet one (the first to hold the watch)
    // and others, before and after their turn.
    std::map<int, std::function<void()>> earlyUpdate, lateUpdate, earlyLate, lateLate;
    auto poke = [&](std::size_t i) {
        // Takes i by value, because the function is stored in a map and runs long after poke has
        // returned. Velocity is set to the 0 it already has, so the poke changes no state: with
        // IsGround false, Jump stays.
        return [&, i] {
            for (Animator* a : {pairs[i].quiet, pairs[i].twin}) a->SetFloat("Velocity", 0);
        };
    };
    earlyUpdate[40] = poke(0);
    lateUpdate[60] = poke(1);
    lateLate[80] = poke(2);
    lateLate[81] = poke(1);
    lateUpdate[100] = poke(3);
    earlyUpdate[120] = poke(1);
    // The three that share a clock, one of them holding the watch, before its late update.
    earlyLate[90] = [&] {
        // Calls each poke on the spot, so all three wake within the same late update.
        for (std::size_t i : {0u, 1u, 4u}) poke(i)();
    };
    // All but the one made before this poker: the watch goes to one whose late update is over.
    std::map<int, std::function<void()>> middleLate;
    middleLate[95] = [&] {
        for (std::size_t i : {0u, 1u, 3u, 4u}) poke(i)();
    };

    // The hooks read this by reference while runFrame is running, so a map key is the number of
    // the frame in progress. The maps and this counter must outlive the last runFrame.
    int frame = 0;
    early.onUpdate = [&] {
        if (auto it = earlyUpdate.find(frame); it != earlyUpdate.end()) it->second();
    };
    middle->onLate = [&] {
        if (auto it = middleLate.find(frame); it != middleLate.end()) it->second();
    };
    early.onLate = [&] {
        if (auto it = earlyLate.find(frame); it != earlyLate.end()) it->second();
    };
    late.onUpdate = [&] {
        if (auto it = lateUpdate.find(frame); it != lateUpdate.end()) it->second();
    };
    late.onLate = [&] {
        if (auto it = lateLate.find(frame); it != lateLate.end()) it->second();
    };
    for (; frame < 300; ++frame) {
        // Play goes straight to Jump, without the IsHold trigger or a pass through Hold, so the
        // start frame of each pair is exact.
        for (Pair& p : pairs)
            if (frame == p.jumpAt)
                for (Animator* a : {p.quiet, p.twin}) a->Play("Jump");
        // Pair 0 stands still for 20 frames, from 150 to 169, and must then go on from where it
        // stopped while the others have moved ahead.
        if (frame == 150)
            for (Animator* a : {pairs[0].quiet, pairs[0].twin}) a->setEnabled(false);
        if (frame == 170)
            for (Animator* a : {pairs[0].quiet, pairs[0].twin}) a->setEnabled(true);
        if (frame == 200) {
            // Both of the pair go. Their pointers must not be used from here on, which is why the
            // checks below pass over index 1 and no poke of that pair comes after frame 120.
            engine.destroy(pairs[1].quiet->object());
            engine.destroy(pairs[1].twin->object());
        }
        engine.runFrame(dts[frame % 5]);
        // The last jump is at frame 4, so by now all five have had their first updates in Jump.
        if (frame == 10)
            for (Pair& p : pairs) ASSERT_TRUE(p.quiet->quiet());
        for (std::size_t i = 0; i < pairs.size(); ++i) {
            if (frame >= 200 && i == 1) continue;
            // Compared exactly and after every frame, so a fault shows in the frame where it
            // begins and not as a drift at the end.
            ASSERT_EQ(pairs[i].quiet->GetCurrentAnimatorStateInfo().normalizedTime,
                      pairs[i].twin->GetCurrentAnimatorStateInfo().normalizedTime)
                << "pair " << i << ", frame " << frame;
        }
    }
    // The last poke is at frame 120 and pair 0 is enabled again at 170, so each one left has had
    // time to fall quiet once more.
    for (std::size_t i = 0; i < pairs.size(); ++i)
        if (i != 1) EXPECT_TRUE(pairs[i].quiet->quiet()) << "pair " << i;
}

TEST_F(AnimatorTest, UnknownParametersAreReportedOncePerName) {
    LogCapture log;
    Log::setConsole(false);
    // Five calls with the same unknown name must leave one line, or a script that sets it every
    // frame would flood the log.
    for (int i = 0; i < 5; ++i) animator->SetFloat("Speed", 1);
    animator->SetBool("Velocity", true); // wrong kind
    EXPECT_FALSE(animator->Play("Swim"));
    Log::setConsole(true);
    EXPECT_EQ(log.count("\"Speed\""), 1);
    EXPECT_EQ(log.count("\"Velocity\""), 1);
    EXPECT_TRUE(log.contains("\"Swim\""));
    // A setter of the wrong kind leaves the value alone; true did not become 1.
    EXPECT_FLOAT_EQ(animator->GetFloat("Velocity"), 0);
}

TEST(AnimationAssetTest, BadFilesSayWhereTheyWentWrong) {
    // Registered here too, since this test does not use the fixture, and the cases about Probe's
    // fields need the type to be known.
    StateMachineBehaviourRegistry::instance().add<StateProbe>("Probe");
    struct Case {
        const char* text;
        const char* expected;
    };
    // Each text pairs with a part of the message it must give, often the path to the faulty
    // element. In the fourth, for example, a key at 1 lies beyond the clip's length of 0.5, so the
    // error points at the length.
    const std::vector<Case> cases = {
        {"{", "not valid JSON"},
        {R"({"clips": {"a": {"curves": [{"property": "x", "keys": []}]}}})", "/clips/a/curves/0/keys: a curve needs"},
        {R"({"clips": {"a": {"curves": [{"property": "x", "keys": [[0, 1], [1, "s"]]}]}}})", "mixes strings"},
        {R"({"clips": {"a": {"length": 0.5, "curves": [{"property": "x", "keys": [[1, 1]]}]}}})", "/clips/a/length"},
        {R"({"clips": {"a": {"events": [{"time": 1}]}}})", "/clips/a/events/0/function: missing"},
        {R"({"states": []})", "/states: a state machine needs"},
        {R"({"states": [{"name": "A", "clip": "none"}]})", "/states/0/clip: no clip"},
        {R"({"states": [{"name": "A"}, {"name": "A"}]})", "/states/1/name: a second state"},
        {R"({"states": [{"name": "A", "transitions": [{"to": "B"}]}]})", "/states/0/transitions/0/to: no state"},
        {R"({"states": [{"name": "A", "transitions": [{"to": "A", "conditions": [{"parameter": "p", "mode": "If"}]}]}]})",
         "no parameter \"p\""},
        {R"({"parameters": [{"name": "p", "type": "Float"}], "states": [{"name": "A", "transitions":
            [{"to": "A", "conditions": [{"parameter": "p", "mode": "If"}]}]}]})", "does not apply"},
        {R"({"parameters": [{"name": "p", "type": "Float"}], "states": [{"name": "A", "transitions":
            [{"to": "A", "conditions": [{"parameter": "p", "mode": "Above"}]}]}]})", "unknown mode \"Above\""},
        {R"({"parameters": [{"name": "p", "type": "Vector"}], "states": [{"name": "A"}]})", "unknown parameter type"},
        {R"({"states": [{"name": "A", "behaviours": [{"type": "Ghost"}]}]})", "unknown state behaviour \"Ghost\""},
        {R"({"states": [{"name": "A", "behaviours": [{"type": "Probe", "fields": {"scale": "big"}}]}]})",
         "/states/0/behaviours/0/fields: /scale: expected"},
        {R"({"states": [{"name": "A", "behaviours": [{"type": "Probe", "fields": {"colour": 1}}]}]})", "unknown field"},
        {R"({"defaultState": "B", "states": [{"name": "A"}]})", "/defaultState: no state"},
    };
    for (const auto& c : cases) {
        std::string error;
        // A bad file yields no asset at all, not one with the faulty part left out.
        EXPECT_EQ(AnimationAsset::fromJson(c.text, error), nullptr) << c.text;
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.text << " -> " << error;
    }
}

} // namespace

namespace {

TEST_F(AnimatorTest, ALoopingStateOffersAnExitTimeBelowOneOncePerPass) {
    std::string error;
    auto a = AnimationAsset::fromJson(R"({"clips": {"c": {"length": 1, "loop": true}},
        "parameters": [{"name": "ok", "type": "Bool"}],
        "states": [{"name": "A", "clip": "c", "transitions": [{"to": "B", "hasExitTime": true, "exitTime": 0.75,
                    "conditions": [{"parameter": "ok", "mode": "If"}]}]}, {"name": "B"}]})",
                                      error);
    ASSERT_TRUE(a) << error;
    SceneObject& o = engine.createObject("machine");
    auto& an = o.addComponent<Animator>();
    an.setController(a->controller);
    for (int i = 0; i < 9; ++i) an.update(0.1f); // 0.9: past 0.75 while the condition was false
    an.SetBool("ok", true);
    for (int i = 0; i < 8; ++i) an.update(0.1f); // 1.7
    // The exit time missed at 0.75 is not kept: ok has been true since 0.9, but the next chance
    // comes only when the clock crosses 1.75.
    EXPECT_EQ(an.currentStateName(), "A");
    an.update(0.1f); // 1.8 crosses 1.75
    EXPECT_EQ(an.currentStateName(), "B");
}

TEST(AnimatorLoadingTest, AnAnimatorFromATemplateLoadsItsControllerByAddress) {
    // The process id keeps apart the folders of runs going on at the same time.
    auto root = std::filesystem::temp_directory_path() / ("hopspire_anim_" + std::to_string(::getpid()));
    std::filesystem::create_directories(root);
    // Each stream is a temporary, closed at the end of its statement, so the files are complete
    // before the catalog is loaded.
    std::ofstream(root / "catalog.json") << R"({"assets": {
        "FrogAnim": {"file": "frog.json", "kind": "animation"},
        "ClipsOnly": {"file": "clips.json", "kind": "animation"},
        "Broken": {"file": "broken.json", "kind": "animation"}}})";
    std::ofstream(root / "frog.json") << R"({"states": [{"name": "Idle"}]})";
    std::ofstream(root / "clips.json") << R"({"clips": {"open": {"length": 1}}})";
    std::ofstream(root / "broken.json") << R"({"states": [{"name": "Idle", "speed": "fast"}]})";
    std::string error;
    auto catalog = AssetCatalog::load(root, error);
    ASSERT_TRUE(catalog) << error;
    {
        Engine engine{EngineConfig{}};
        auto& loader = engine.addSystem<AssetLoader>(*catalog, true);
        // Teaches the loader the "animation" kind that the catalog's entries use, so it comes
        // before the first build.
        registerAnimationAssets(loader);
        auto build = [&](const char* address) -> Animator& {
            SceneObject& o = engine.createObject(address);
            engine.beginBuild();
            auto& an = o.addComponent<Animator>();
            // Set between adding the component and endBuild. No frame runs before the controllers
            // are checked, so the address has to be resolved by the time the build is over.
            an.controllerAddress = address;
            engine.endBuild(o);
            return an;
        };
        LogCapture log;
        Log::setConsole(false);
        Animator& frog = build("FrogAnim");
        Animator& clipsOnly = build("ClipsOnly");
        Animator& broken = build("Broken");
        Log::setConsole(true);
        ASSERT_TRUE(frog.controller());
        frog.update(0.1f);
        EXPECT_EQ(frog.currentStateName(), "Idle");
        // A file with clips alone is a valid asset but has no state machine to give an Animator.
        EXPECT_FALSE(clipsOnly.controller());
        EXPECT_TRUE(log.contains("\"ClipsOnly\" has no states"));
        EXPECT_FALSE(broken.controller());
        EXPECT_TRUE(log.contains("/states/0/speed: expected a number"));
        broken.update(0.1f); // no controller: nothing to run, no crash
    }
    // The engine and its loader are gone by now, at the end of the block above, so nothing still
    // uses the folder.
    std::filesystem::remove_all(root);
}

} // namespace
