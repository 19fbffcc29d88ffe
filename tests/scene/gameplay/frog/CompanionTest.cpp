#include "FrogScene.h"

#include <cmath>

namespace frogtest {
namespace {

class Companion : public FrogScene {
public:
    ShuPianUnit* shu = nullptr;
    Animator* shuAni = nullptr;

    void SetUp() override {
        FrogScene::SetUp();
        auto* unit = dynamic_cast<ShuPianUnit*>(units.getUnit(TUnit::ShuPian));
        ASSERT_NE(unit, nullptr);
        shu = unit;
        shu->transform().setLocalPosition({10, -2.5f, 0});
        shuAni = shu->animator();
        ASSERT_NE(shuAni, nullptr);
        shuAni->setController(controllerFrom(std::string(HOPSPIRE_ASSETS_DIR) + "/animations/companion/ShuPian.json"));
    }
    bool talking() const { return shu->dialog->activeSelf(); }
};

TEST_F(Companion, PatrolsBetweenFiveAndTenAndTalksOnlyOnLeftwardLegs) {
    struct Case {
        float talkFrequence;
        int speed;
    };
    for (Case c : {Case{3, 2}, Case{1, 2}, Case{0.7f, 5}}) {
        SCOPED_TRACE(testing::Message() << "talkFrequence " << c.talkFrequence << " speed " << c.speed);
        shu->talkFrequence = c.talkFrequence;
        shu->speed = c.speed;
        shu->transform().setLocalPosition({10, -2.5f, 0});
        shu->dialog->setActive(false);

        int shows = 0, turnsRight = 0, turnsLeft = 0;
        bool wasTalking = false;
        Vec3 lastDir = shu->direction();
        for (int i = 0; i < 2000; ++i) {
            const float xBefore = shu->transform().position().x;
            step();
            const float x = shu->transform().position().x;
            const Vec3 dir = shu->direction();
            // A turn happens after the step that reaches the end, so it may overshoot by one step.
            const float slack = c.speed * kStep + 1e-4f;
            EXPECT_GE(x, 5 - slack);
            EXPECT_LE(x, 10 + slack);
            if (talking()) {
                // Only reached from a leftward leg, and the companion stands still meanwhile.
                EXPECT_EQ(dir, (Vec3{-1, 0, 0}));
                if (wasTalking) {
                    EXPECT_FLOAT_EQ(x, xBefore);
                    EXPECT_FALSE(shuAni->GetBool("IsRun"));
                }
            } else if (i > 0 && !wasTalking) {
                EXPECT_NEAR(std::fabs(x - xBefore), std::min(c.speed * kStep, 1.0f), 1e-3f);
                EXPECT_TRUE(shuAni->GetBool("IsRun"));
            }
            if (talking() && !wasTalking) ++shows;
            if (dir != lastDir) (dir.x > 0 ? turnsRight : turnsLeft)++;
            EXPECT_FLOAT_EQ(shu->transform().localScale().x, dir.x > 0 ? -1 : 1);
            wasTalking = talking();
            lastDir = dir;
        }
        EXPECT_GT(shows, 0);
        EXPECT_GT(turnsRight, 1);
        EXPECT_GT(turnsLeft, 1);
    }
}

TEST_F(Companion, FirstStepTurnsLeftAndTheCounterRunsOnTheRightwardLeg) {
    shu->talkFrequence = 3;
    step();
    EXPECT_EQ(shu->direction(), (Vec3{-1, 0, 0}));
    EXPECT_FLOAT_EQ(shu->transform().position().x, 10); // no direction yet on the first step
    // 5 units left at 2 per second, then 5 back: 5 s, longer than talkFrequence, with no
    // talking on the way (the left leg takes 2.5 s) until it turns left again at x = 10.
    int steps_ = 0;
    while (!talking() && steps_ < 400) {
        step();
        ++steps_;
    }
    ASSERT_TRUE(talking());
    EXPECT_NEAR(shu->transform().position().x, 10, 1e-3f);
    EXPECT_NEAR(steps_ * kStep, 5, 0.05f);
    EXPECT_FLOAT_EQ(shu->talkCounter(), 0);
}

TEST(CompanionFloor, LineTableFloorFollowsTheClimb) {
    hopspire::TableData::init();
    struct Case {
        float height;
        int floor;
    };
    for (Case c : {Case{-3, 1}, Case{0, 1}, Case{159, 1}, Case{160, 2}, Case{480, 4}, Case{799, 5}, Case{800, 5},
                   Case{5000, 5}}) {
        EXPECT_EQ(hopspire::ShuPianUnit::floorFor(c.height), c.floor) << c.height;
    }
}

} // namespace
} // namespace frogtest
