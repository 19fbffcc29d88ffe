// The play scene saves when the frog lands, and survives a flood of touches in one frame.
#include "scene/scenes/playscene/PlayWorld.h"
#include "unit/data/StoredRecord.h"

#include "core/TUnit.h"
#include "gameplay/AutoSave.h"
#include "gameplay/PlayerController.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/save/SaveStore.h"
#include "units/BaseUnit.h"
#include "units/UnitMgr.h"

#include <cmath>
#include <optional>
#include <random>

namespace {

using hopspire::Game;

// The stored resting place is where the frog is, give or take the last settling of the body.
// On a still ledge, the place a relaunch puts the frog back at is the same.
void expectRestingPlace(const nlohmann::json& record, engine::Vec3 p) {
    for (const char* field : {"frogPos", "restPos"}) {
        SCOPED_TRACE(field);
        const auto& at = record[field];
        ASSERT_TRUE(at.is_array() && at.size() == 3) << record.dump();
        EXPECT_NEAR(at[0].get<float>(), p.x, 0.01f);
        EXPECT_NEAR(at[1].get<float>(), p.y, 0.01f);
    }
}

struct Frog {
    hopspire::BaseUnit* unit = nullptr;
    hopspire::PlayerController* controller = nullptr;
    hopspire::AutoSave* autosave = nullptr;
    engine::Rigidbody2D* rb = nullptr;

    bool atRest() const {
        const engine::Vec2 v = rb->velocity();
        return v.x == 0 && v.y == 0 && !controller->isJumping();
    }
    engine::Vec3 position() const { return unit->transform().position(); }
};

class AutoSaveScene : public ::testing::Test {
protected:
    void SetUp() override {
        scene = w.play([](hopspire::SaveData& s) { s.GlobalSetting().isGuideEnd = true; });
        ASSERT_NE(scene, nullptr);
        frog.unit = scene->character();
        ASSERT_NE(frog.unit, nullptr);
        frog.controller = frog.unit->object().getComponent<hopspire::PlayerController>();
        frog.autosave = frog.unit->object().getComponent<hopspire::AutoSave>();
        frog.rb = frog.unit->object().getComponent<engine::Rigidbody2D>();
        ASSERT_TRUE(frog.controller && frog.autosave && frog.rb) << "the frog template lacks a component";
        ASSERT_TRUE(settle());
    }
    bool settle(int maxFrames = 600) {
        for (int i = 0; i < maxFrames; ++i) {
            w.frames(1);
            if (frog.atRest() && !frog.autosave->landingPending()) return true;
        }
        return false;
    }
    // A charge of `hold` frames toward the side of x; returns once the frog has left the ground.
    bool jump(float x, int hold) {
        w.touch->press({x, 1700});
        w.frames(hold);
        w.touch->release();
        for (int i = 0; i < 30; ++i) {
            w.frames(1);
            if (!frog.atRest()) return true;
        }
        return false;
    }
    // Frames until the frog rests again, checking that nothing is saved on the way.
    bool landWithoutSavingInFlight() {
        const int before = frog.autosave->savesStarted();
        for (int i = 0; i < 600; ++i) {
            if (frog.atRest()) return true;
            EXPECT_EQ(frog.autosave->savesStarted(), before) << "saved while moving";
            w.frames(1);
        }
        return false;
    }

    PlayWorld w;
    hopspire::GameScene* scene = nullptr;
    Frog frog;
};

TEST_F(AutoSaveScene, LandingSavesWhereTheFrogCameToRest) {
    engine::LogCapture log;
    const int before = frog.autosave->savesStarted();
    ASSERT_TRUE(jump(800, 40));
    ASSERT_TRUE(landWithoutSavingInFlight());
    w.frames(3);
    ASSERT_EQ(frog.autosave->savesStarted(), before + 1);
    Game::dataMgr->WaitForBackground();

    // What a kill now would leave: the whole current record, resting place and jump included.
    auto record = testsupport::storedRecord(w.dataDir);
    ASSERT_TRUE(record);
    expectRestingPlace(*record, frog.position());
    EXPECT_EQ((*record)["_jumpTimes"], 1);
    // Apart from the clock and the last settling, it is the record in play.
    auto now = nlohmann::json::parse(Game::dataMgr->SaveData().toJsonText());
    for (auto* j : {&*record, &now}) {
        j->erase("_usedTime");
        j->erase("frogPos");
        j->erase("restPos");
    }
    EXPECT_EQ(*record, now);

    // The landing is logged, and then what its save handed to the writer, in the record's terms.
    const auto& lines = log.lines();
    const auto landing = std::find_if(lines.begin(), lines.end(), [&](const auto& l) {
        return l.text == "autosave: landing " + std::to_string(before + 1);
    });
    ASSERT_NE(landing, lines.end());
    const std::string prefix = "save handed to the writer ";
    const auto line = std::find_if(landing, lines.end(), [&](const auto& l) { return l.text.rfind(prefix, 0) == 0; });
    ASSERT_NE(line, lines.end());
    const auto said = nlohmann::json::parse(line->text.substr(prefix.size()));
    const auto onDisk = testsupport::storedRecord(w.dataDir);
    ASSERT_TRUE(onDisk);
    for (const char* field : {"_jumpTimes", "_chessNum", "frogPos", "_usedTime"})
        EXPECT_EQ(said[field], (*onDisk)[field]) << field;

    // Standing still saves nothing more.
    w.frames(400);
    EXPECT_EQ(frog.autosave->savesStarted(), before + 1);
    EXPECT_EQ(Game::dataMgr->backgroundCounts().failed, 0);
}

TEST_F(AutoSaveScene, LandingsCloseTogetherShareOneSaveThatStillHoldsTheLaterRest) {
    const float interval = frog.autosave->minInterval = 3;
    ASSERT_TRUE(jump(800, 40));
    ASSERT_TRUE(landWithoutSavingInFlight());
    w.frames(3);
    const int first = frog.autosave->savesStarted();
    const float firstAt = w.eng->time();

    // A small hop right away: it lands inside the interval, so its save waits.
    ASSERT_TRUE(jump(280, 2));
    ASSERT_TRUE(landWithoutSavingInFlight());
    w.frames(3);
    ASSERT_LT(w.eng->time() - firstAt, interval) << "the hop took too long to show the wait";
    EXPECT_EQ(frog.autosave->savesStarted(), first);
    EXPECT_TRUE(frog.autosave->landingPending());

    // Once the interval is over the frog, still at rest, is saved where the hop left it.
    while (w.eng->time() - firstAt < interval + 0.1f) w.frames(1);
    EXPECT_EQ(frog.autosave->savesStarted(), first + 1);
    EXPECT_FALSE(frog.autosave->landingPending());
    Game::dataMgr->WaitForBackground();
    auto record = testsupport::storedRecord(w.dataDir);
    ASSERT_TRUE(record);
    expectRestingPlace(*record, frog.position());
    EXPECT_EQ((*record)["_jumpTimes"], 2);
}

TEST_F(AutoSaveScene, TenThousandTouchEventsInOneFrameLeaveAConsistentGame) {
    engine::LogCapture log;
    std::mt19937 rng(20240611);
    std::uniform_real_distribution<float> x(0, 1080), y(0, 2400);
    std::uniform_int_distribution<int> kind(0, 2);
    for (int i = 0; i < 10000; ++i) {
        switch (kind(rng)) {
        case 0: w.touch->queue({engine::Touchscreen::Phase::Began, {x(rng), y(rng)}}); break;
        case 1: w.touch->queue({engine::Touchscreen::Phase::Moved, {x(rng), y(rng)}}); break;
        default: w.touch->queue({engine::Touchscreen::Phase::Ended, {}}); break;
        }
    }
    // The burst ends with the finger down on the play field, away from the buttons.
    w.touch->queue({engine::Touchscreen::Phase::Began, {800, 1700}});
    w.frames(1);

    // One frame held everything: one jump at most (the first press and release that counted
    // make the frog airborne, and airborne touches are ignored), one effect on the frog, the
    // pool no larger than a normal climb needs, and nothing logged as wrong.
    auto units = Game::unitMgr->snapshot();
    EXPECT_LE(units[hopspire::TUnit::JumpFX]["active"].get<int>(), 1) << units.dump();
    EXPECT_LE(units[hopspire::TUnit::JumpFX]["total"].get<int>(), 2) << units.dump();
    EXPECT_LE(Game::dataMgr->SaveData().JumpTimes(), 1);
    if (frog.controller->IsHold()) {
        EXPECT_TRUE(w.touch->isPressed());
    }
    EXPECT_EQ(log.errorCount(), 0) << log.lines().front().text;

    // The game goes on as usual: the finger lets go, the frog comes to rest and is saved.
    const int before = frog.autosave->savesStarted();
    w.touch->release();
    w.frames(30);
    for (int i = 0; i < 1200 && !(frog.atRest() && !frog.autosave->landingPending()); ++i) w.frames(1);
    ASSERT_TRUE(frog.atRest());
    EXPECT_GE(frog.autosave->savesStarted(), before + 1);
    Game::dataMgr->WaitForBackground();
    auto record = testsupport::storedRecord(w.dataDir);
    ASSERT_TRUE(record);
    EXPECT_EQ((*record)["_jumpTimes"], Game::dataMgr->SaveData().JumpTimes());
    EXPECT_EQ(Game::dataMgr->SaveData().JumpTimes(), 1);
    w.frames(40); // the jump effect goes back to the pool a moment after its last stop
    units = Game::unitMgr->snapshot();
    EXPECT_EQ(units[hopspire::TUnit::JumpFX]["active"].get<int>(), 0) << units.dump();
    EXPECT_EQ(log.errorCount(), 0);
}

} // namespace
