#include "FrogScene.h"

#include "boot/TemplateComponents.h"
#include "gameplay/IdleBehaviour.h"

#include <set>

namespace frogtest {
namespace {

// An animator whose only state idles on a one-second looping clip, with the boredom
// behaviour configured as the case asks.
struct IdleRig {
    Engine engine;
    Animator* ani = nullptr;

    void build(float timeUntilBored, int variations, std::uint64_t seed = 1) {
        engine.random().seed(seed);
        registerTemplateComponents(engine.registry());
        const std::string text = R"({"clips": {"idle": {"length": 1, "loop": true}},
            "parameters": [{"name": "MixIdle", "type": "Float"}],
            "defaultState": "Idle",
            "states": [{"name": "Idle", "clip": "idle", "loop": true,
                        "behaviours": [{"type": "IdleBehaviour", "fields": {"_timeUnitilBred": )" +
                                 std::to_string(timeUntilBored) + R"(, "_numberOfBoredAnimaions": )" +
                                 std::to_string(variations) + "}}]}]}";
        std::string error;
        auto asset = AnimationAsset::fromJson(text, error);
        ASSERT_TRUE(asset && asset->controller) << error;
        SceneObject& o = engine.createObject("frog");
        ani = &o.addComponent<Animator>();
        ani->setController(asset->controller);
    }
    IdleBehaviour& behaviour() const { return *static_cast<IdleBehaviour*>(ani->behavioursOf("Idle").at(0)); }
    // Frames of a quarter second: exact in binary, so idle times add up exactly.
    void frame() { engine.runFrame(0.25f); }
};

class IdleBoredom : public ::testing::Test, public IdleRig {};

TEST_F(IdleBoredom, StartsOnlyAfterTheIdleTimeIsExceeded) {
    build(1.0f, 3);
    frame(); // enters the idle state
    while (behaviour()._idleTime < 1.0f) {
        EXPECT_FALSE(behaviour()._isBored);
        EXPECT_FLOAT_EQ(ani->GetFloat("MixIdle"), 0);
        frame();
    }
    EXPECT_FLOAT_EQ(behaviour()._idleTime, 1.0f); // exactly the limit: not yet
    EXPECT_FALSE(behaviour()._isBored);
    frame();
    EXPECT_TRUE(behaviour()._isBored);
    EXPECT_GE(ani->GetFloat("MixIdle"), 1);
}

TEST_F(IdleBoredom, VariationsAreWholeNumbersFromOneToN) {
    std::set<float> seen;
    for (std::uint64_t seed = 1; seed <= 60; ++seed) {
        IdleRig run;
        run.build(0.25f, 3, seed);
        for (int i = 0; i < 4 && !run.behaviour()._isBored; ++i) run.frame();
        ASSERT_TRUE(run.behaviour()._isBored);
        seen.insert(run.ani->GetFloat("MixIdle"));
    }
    EXPECT_EQ(seen, (std::set<float>{1, 2, 3}));
}

TEST_F(IdleBoredom, ABoredPassEndsInThePlainIdleAndTheCountStartsAgain) {
    build(0.5f, 2);
    for (int i = 0; i < 4; ++i) frame();
    ASSERT_TRUE(behaviour()._isBored);
    const float boredAt = behaviour()._idleTime;
    // The idle time stands still while bored; near the end of a pass the idle resumes.
    bool reset = false;
    for (int i = 0; i < 120 && !reset; ++i) {
        engine.runFrame(1.0f / 60.0f);
        if (behaviour()._isBored) {
            EXPECT_FLOAT_EQ(behaviour()._idleTime, boredAt);
        }
        reset = !behaviour()._isBored;
    }
    ASSERT_TRUE(reset);
    EXPECT_FLOAT_EQ(ani->GetFloat("MixIdle"), 0);
    EXPECT_FLOAT_EQ(behaviour()._idleTime, 0);
}

} // namespace
} // namespace frogtest
