#include "scene/scenes/playscene/PlayWorld.h"

#include "core/AdsData.h"
#include "core/EEvent.h"
#include "core/EventMgr.h"
#include "core/TConstant.h"
#include "core/TLayer.h"
#include "data/DataMgr.h"
#include "data/SaveData.h"
#include "gameplay/Lift.h"
#include "gameplay/LiftTrigger.h"
#include "gameplay/PlayerController.h"
#include "gameplay/tower/TowerMap.h"
#include "platform/core/Transform.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/CapsuleCollider2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/ui/Text.h"
#include "ui/AdsLayer.h"
#include "ui/BaseLayer.h"
#include "ui/UIMgr.h"
#include "units/BaseUnit.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <optional>
#include <ostream>
#include <string>

namespace {

using hopspire::DynamicGameData;
using hopspire::Game;

bool overlap(const engine::Bounds2D& a, const engine::Bounds2D& b) {
    return a.min.x < b.max.x && a.max.x > b.min.x && a.min.y < b.max.y && a.max.y > b.min.y;
}

struct LiftMap {
    const char* name;
    const char* map;
    const char* floor;
    // Where the frog comes from on its way in.
    const char* entry;
    // The longest press tried for the hop in.
    int maxHold;
};

void PrintTo(const LiftMap& m, std::ostream* os) { *os << m.map; }

// A map with the lift, the frog put on the ledge it hops in from.
class LiftRide : public ::testing::TestWithParam<LiftMap> {
protected:
    void SetUp() override {
        hopspire::tower::TowerMap::mapOverride = GetParam().map;
        scene = w.play([](hopspire::SaveData& save) { save.GlobalSetting().isGuideEnd = true; });
        ASSERT_NE(scene, nullptr);
        frog = &scene->character()->object();
        rb = frog->getComponent<engine::Rigidbody2D>();
        controller = frog->getComponent<hopspire::PlayerController>();
        frogBox = frog->getComponent<engine::BoxCollider2D>();
        engine::SceneObject* floor = scene->object().find(std::string("tower/map/") + GetParam().floor);
        ASSERT_NE(floor, nullptr);
        liftObj = floor->find("lift");
        entry = floor->find(GetParam().entry);
        exitLedge = floor->find("liftExit");
        ASSERT_TRUE(liftObj && entry && exitLedge);
        area = liftObj->getComponent<engine::BoxCollider2D>();
        trigger = liftObj->getComponent<hopspire::LiftTrigger>();
        ASSERT_TRUE(area && trigger && trigger->lift && trigger->hideWall);
        lift = trigger->lift.get();
        wall = trigger->hideWall.get();
    }

    engine::Bounds2D boxOf(engine::SceneObject* o) { return o->getComponent<engine::BoxCollider2D>()->bounds(); }

    // Still, and on the ground as the controller sees it.
    bool resting() {
        const engine::Vec2 v = rb->velocity();
        return std::fabs(v.x) < 0.01f && std::fabs(v.y) < 0.01f && !controller->isJumping();
    }
    void settle(int maxFrames = 240) {
        w.frames(3);
        for (int i = 0; i < maxFrames && !resting(); ++i) w.frames(1);
    }
    void placeFrog(engine::Vec2 at) {
        frog->transform().setParent(nullptr, true);
        frog->transform().setPosition({at.x, at.y, 0});
        rb->setVelocity({0, 0});
        settle();
    }
    // A real press on one half of the screen, held for `holdFrames`, then released.
    void jump(bool right, int holdFrames) {
        const float x = static_cast<float>(w.eng->screenWidth()) * (right ? 0.75f : 0.25f);
        const float y = static_cast<float>(w.eng->screenHeight()) * 0.7f;
        w.touch->press({x, y});
        w.frames(holdFrames);
        w.touch->release();
        w.frames(1);
    }
    void closeOffer() {
        if (hopspire::BaseLayer* ads = Game::uiMgr->getLayer(hopspire::TLayer::AdsLayer);
            ads && ads->object().activeInHierarchy())
            Game::uiMgr->closeLayer(hopspire::TLayer::AdsLayer);
        w.frames(1);
    }
    // The lift's offer, not a save point's.
    bool offerOpen() {
        auto* ads = dynamic_cast<hopspire::AdsLayer*>(Game::uiMgr->getLayer(hopspire::TLayer::AdsLayer));
        return ads && ads->object().activeInHierarchy() && ads->noticeTxt &&
               ads->noticeTxt->text == hopspire::TConstant::AdsNotice::launchLift;
    }
    bool onTopOf(engine::SceneObject* ledge) {
        const engine::Bounds2D f = frogBox->bounds();
        const engine::Bounds2D l = boxOf(ledge);
        const float cx = (f.min.x + f.max.x) / 2;
        return resting() && std::fabs(f.min.y - l.max.y) < 0.05f && cx > l.min.x && cx < l.max.x;
    }
    bool cabinUnderFrog() {
        auto* capsule = lift->object().getComponent<engine::CapsuleCollider2D>();
        const engine::Bounds2D f = frogBox->bounds();
        const engine::Bounds2D c = capsule->bounds();
        const float cx = (f.min.x + f.max.x) / 2;
        return capsule->enabled() && resting() && std::fabs(f.min.y - c.max.y) < 0.05f && cx > c.min.x &&
               cx < c.max.x;
    }

    // Hops in from the entry ledge's right end; true when the frog comes to rest on the cabin.
    // On the frame the frog first touches the area the newly closed wall must be clear of it.
    bool hopIn(int holdFrames) {
        const engine::Bounds2D ledge = boxOf(entry);
        closeOffer();
        placeFrog({ledge.max.x - 0.75f, ledge.max.y + 0.7f});
        EXPECT_FALSE(DynamicGameData::InLiftArea);
        EXPECT_FALSE(wall->activeSelf());
        jump(true, holdFrames);
        for (int i = 0; i < 180; ++i) {
            const bool wasIn = DynamicGameData::InLiftArea;
            w.frames(1);
            if (!wasIn && DynamicGameData::InLiftArea) {
                EXPECT_TRUE(wall->activeSelf());
                EXPECT_FALSE(overlap(frogBox->bounds(), boxOf(wall))) << "the wall closes on the frog";
            }
            if (i > 5 && resting()) break;
        }
        // The offer comes once the frog has stood still on the cabin for a moment.
        for (int i = 0; i < 40 && !offerOpen(); ++i) w.frames(1);
        // A ride taken outside the area would never end.
        if (!DynamicGameData::InLiftArea) {
            EXPECT_FALSE(offerOpen()) << "a ride offered outside the area";
        }
        return DynamicGameData::InLiftArea && cabinUnderFrog();
    }

    PlayWorld w;
    hopspire::GameScene* scene = nullptr;
    engine::SceneObject* frog = nullptr;
    engine::Rigidbody2D* rb = nullptr;
    hopspire::PlayerController* controller = nullptr;
    engine::BoxCollider2D* frogBox = nullptr;
    engine::SceneObject* liftObj = nullptr;
    engine::SceneObject* entry = nullptr;
    engine::SceneObject* exitLedge = nullptr;
    engine::BoxCollider2D* area = nullptr;
    hopspire::LiftTrigger* trigger = nullptr;
    hopspire::Lift* lift = nullptr;
    engine::SceneObject* wall = nullptr;
};

TEST_P(LiftRide, HopInRideUpAndStepOffAtTheTop) {
    std::optional<int> landingHold;
    for (int hold = 6; hold <= GetParam().maxHold && !landingHold; ++hold) {
        SCOPED_TRACE("hold " + std::to_string(hold) + " frames");
        if (hopIn(hold)) landingHold = hold;
    }
    ASSERT_TRUE(landingHold) << "no charge lands the frog on the cabin";

    // In the area, closed in, the cabin under the frog and offering the ride.
    EXPECT_TRUE(wall->activeSelf());
    EXPECT_TRUE(lift->enabled());
    EXPECT_TRUE(offerOpen());
    EXPECT_EQ(lift->rider(), frog);
    const float foot = frog->transform().position().y;

    // The video watched. From then on, through the second's wait and the ride, the record
    // holds where the ride ends, not the boarding place, and so does the stored one (what a
    // game killed now comes back to): the video paid for the ride, and a relaunch must not put
    // the frog at the foot of the lift, offering it again.
    closeOffer();
    lift->StartLift();
    // Two frames hold at least one physics step.
    w.frames(2);
    const hopspire::SaveData& save = Game::dataMgr->SaveData();
    const engine::Vec3 kept = save.frogPos;
    EXPECT_GT(kept.y, foot + 30) << "the record still holds the boarding place";
    EXPECT_EQ(save.restPos, kept);
    // Read as text: a record built from it would reset the run's flags, the ride's among them.
    const auto stored = Game::dataMgr->store()->load(hopspire::DataMgr::kSaveKey);
    ASSERT_TRUE(stored);
    for (const char* field : {"frogPos", "restPos"})
        EXPECT_EQ(nlohmann::json::parse(*stored).at(field), nlohmann::json({kept.x, kept.y, kept.z}))
            << "the ride was not saved: " << field;
    for (int i = 0; i < 53; ++i) {
        w.frames(1);
        ASSERT_EQ(save.frogPos, kept) << "the frog standing on the cabin took the record back, frame " << i;
        ASSERT_EQ(save.restPos, kept) << "frame " << i;
    }
    EXPECT_FALSE(lift->isRaising) << "the ride waits a second";
    w.frames(10);
    ASSERT_TRUE(lift->isRaising);
    EXPECT_TRUE(DynamicGameData::StopPlayerInput);
    EXPECT_EQ(frog->transform().parent(), &lift->transform());

    // Up to the area's top edge: there the ride ends and the player has the frog back.
    const float top = area->bounds().max.y;
    for (int i = 0; i < 900 && DynamicGameData::StopPlayerInput; ++i) {
        w.frames(1);
        if (DynamicGameData::StopPlayerInput) ASSERT_EQ(save.frogPos, kept) << "frame " << i;
    }
    ASSERT_FALSE(DynamicGameData::StopPlayerInput) << "the ride never ended, frog at y "
                                                    << frog->transform().position().y;
    EXPECT_FALSE(lift->isRaising);
    EXPECT_EQ(frog->transform().parent(), nullptr);
    EXPECT_GE(frogBox->bounds().min.y, top - 0.2f);
    EXPECT_GT(frog->transform().position().y, foot + 30);

    // It ends once: for three seconds nothing of the lift comes back on, no offer opens, and
    // the frog ends up standing on the exit ledge.
    auto* capsule = lift->object().getComponent<engine::CapsuleCollider2D>();
    for (int i = 0; i < 180; ++i) {
        w.frames(1);
        SCOPED_TRACE("frame " + std::to_string(i) + " after the ride, frog at " +
                     std::to_string(frog->transform().position().x) + ", " +
                     std::to_string(frog->transform().position().y));
        ASSERT_FALSE(DynamicGameData::InLiftArea);
        ASSERT_FALSE(DynamicGameData::StopPlayerInput && i > 60) << "the input stays frozen";
        ASSERT_FALSE(wall->activeSelf());
        ASSERT_FALSE(capsule->enabled() && lift->enabled());
        ASSERT_FALSE(offerOpen());
    }
    EXPECT_FALSE(DynamicGameData::StopPlayerInput);
    EXPECT_TRUE(onTopOf(exitLedge)) << "the frog is not on the exit ledge";
    // What was kept is where the ride really set the frog down.
    const engine::Vec3 end = frog->transform().position();
    EXPECT_NEAR(kept.x, end.x, 0.02f);
    EXPECT_NEAR(kept.y, end.y, 0.02f);
}

// Hops of every strength from along the way in: wherever one comes to rest outside the area,
// the cabin must not have offered a ride on the way (the lift is switched off there, so the
// video would give nothing), and no offer may stay open.
TEST_P(LiftRide, NoHopEndsOutsideTheAreaWithARideOffered) {
    int lastOffer = -1, frame = 0;
    Game::evnetMgr->addListener(hopspire::EEvent::PopAds, this, [&](hopspire::BaseData* d) {
        auto* offer = dynamic_cast<hopspire::AdsData*>(d);
        if (offer && offer->noticeTxt == hopspire::TConstant::AdsNotice::launchLift) lastOffer = frame;
    });
    const engine::Bounds2D ledge = boxOf(entry);
    const engine::Bounds2D a = area->bounds();
    int hops = 0, inside = 0;
    for (float from = ledge.max.x - 0.75f; from > ledge.max.x - 2.5f; from -= 0.35f) {
        for (int hold = 1; hold <= GetParam().maxHold; hold += 1) {
            SCOPED_TRACE("from x " + std::to_string(from) + ", hold " + std::to_string(hold));
            closeOffer();
            placeFrog({from, ledge.max.y + 0.7f});
            lastOffer = -1;
            frame = 0;
            jump(true, hold);
            for (; frame < 240; ++frame) {
                w.frames(1);
                if (frame > 5 && resting()) break;
            }
            ++hops;
            const engine::Bounds2D f = frogBox->bounds();
            // Hops that reach past the shaft are not what this is about.
            if (f.min.y > a.min.y + 3) continue;
            if (DynamicGameData::InLiftArea) {
                ++inside;
                continue;
            }
            EXPECT_EQ(lastOffer, -1) << "a ride was offered to a frog that came to rest outside the area, at x "
                                     << (f.min.x + f.max.x) / 2 << " (the area starts at " << a.min.x << ")";
            EXPECT_FALSE(offerOpen()) << "the offer is still open";
        }
    }
    Game::evnetMgr->removeListener(hopspire::EEvent::PopAds, this);
    EXPECT_GT(inside, 0) << "none of " << hops << " hops came to rest in the area";
}

// A frog that stands beside the cabin when the ride starts, on the lift's floor and just
// inside the area, still rises with the lift and is set down at the top: left where it
// stood, the ride would never end and the input would stay frozen.
TEST_P(LiftRide, ARiderBesideTheCabinRidesToo) {
    std::optional<int> landingHold;
    for (int hold = 6; hold <= GetParam().maxHold && !landingHold; ++hold)
        if (hopIn(hold)) landingHold = hold;
    ASSERT_TRUE(landingHold);
    closeOffer();
    const engine::Bounds2D cabin = lift->object().getComponent<engine::CapsuleCollider2D>()->bounds();
    const engine::Bounds2D base = boxOf(liftObj->find("base"));
    const engine::Bounds2D f = frogBox->bounds();
    const float half = (f.max.x - f.min.x) / 2;
    // On the wider side of the floor, a hair from the cabin (within the physics' contact skin).
    const bool left = cabin.min.x - base.min.x > base.max.x - cabin.max.x;
    placeFrog({left ? cabin.min.x - half - 0.005f : cabin.max.x + half + 0.005f, base.max.y + 0.7f});
    ASSERT_TRUE(DynamicGameData::InLiftArea);
    ASSERT_FALSE(cabinUnderFrog());
    const float foot = frog->transform().position().y;

    lift->StartLift();
    float highest = foot;
    int frames = 0;
    for (; frames < 1200 && (frames < 70 || DynamicGameData::StopPlayerInput); ++frames) {
        w.frames(1);
        highest = std::max(highest, frog->transform().position().y);
    }
    ASSERT_FALSE(DynamicGameData::StopPlayerInput) << "the ride never ended, frog at y " << frog->transform().position().y;
    EXPECT_GT(highest, foot + 30);
    w.frames(120);
    EXPECT_TRUE(onTopOf(exitLedge)) << "the frog is not on the exit ledge";
}

// An offer still on screen when the frog is out of the area again (pushed, or a restart) is
// taken back: accepting it could only show a video for nothing.
TEST_P(LiftRide, AnOfferLeftBehindIsWithdrawn) {
    std::optional<int> landingHold;
    for (int hold = 6; hold <= GetParam().maxHold && !landingHold; ++hold)
        if (hopIn(hold)) landingHold = hold;
    ASSERT_TRUE(landingHold);
    ASSERT_TRUE(offerOpen());
    const engine::Bounds2D ledge = boxOf(entry);
    frog->transform().setPosition({ledge.min.x + 1, ledge.max.y + 0.7f, 0});
    w.frames(2);
    EXPECT_FALSE(DynamicGameData::InLiftArea);
    EXPECT_FALSE(offerOpen());
    EXPECT_FALSE(Game::dataMgr->SaveData().GlobalSetting().isPause) << "the play clock stays stopped";
}

// A frog that leaves the area in the second before the ride starts (pushed, or a restart)
// never rides: the record gets its own resting place back at once, stored too (a game killed
// on the way down must not come back at the top), and follows the frog again from there.
TEST_P(LiftRide, LeavingBeforeThePaidRideStartsGivesTheRecordBack) {
    std::optional<int> landingHold;
    for (int hold = 6; hold <= GetParam().maxHold && !landingHold; ++hold)
        if (hopIn(hold)) landingHold = hold;
    ASSERT_TRUE(landingHold);
    closeOffer();
    const hopspire::SaveData& save = Game::dataMgr->SaveData();
    const engine::Vec3 boarding = save.restPos;
    lift->StartLift();
    w.frames(2);
    const float rideEnd = save.restPos.y;
    ASSERT_GT(rideEnd, boarding.y + 30) << "the paid ride was not kept";

    const engine::Bounds2D ledge = boxOf(entry);
    frog->transform().setPosition({ledge.min.x + 1, ledge.max.y + 0.7f, 0});
    rb->setVelocity({0, -2});
    w.frames(2);
    ASSERT_FALSE(DynamicGameData::InLiftArea);
    const auto stored = Game::dataMgr->store()->load(hopspire::DataMgr::kSaveKey);
    ASSERT_TRUE(stored);
    EXPECT_LT(nlohmann::json::parse(*stored).at("restPos").at(1).get<float>(), rideEnd - 20)
        << "the stored record still holds the ride's end";
    EXPECT_LT(save.restPos.y, rideEnd - 20);

    w.frames(90);
    EXPECT_FALSE(lift->isRaising);
    EXPECT_FALSE(DynamicGameData::StopPlayerInput);
    EXPECT_TRUE(onTopOf(entry));
    const engine::Vec3 here = frog->transform().position();
    EXPECT_NEAR(save.restPos.x, here.x, 0.01f) << "the record stopped following the frog";
    EXPECT_NEAR(save.restPos.y, here.y, 0.01f);
}

// No part of the exit stands over the shaft: the frog rides up unhindered to the area's top.
TEST_P(LiftRide, NothingOverTheShaft) {
    engine::Bounds2D shaft = area->bounds();
    // The shaft is as wide as its floor; the area covers only part of it.
    const engine::Bounds2D base = boxOf(liftObj->find("base"));
    shaft.min.x = base.min.x;
    shaft.max.x = base.max.x;
    for (const auto& child : liftObj->parent()->children()) {
        if (child.get() == liftObj) continue;
        auto* box = child->getComponent<engine::BoxCollider2D>();
        if (!box || box->isTrigger) continue;
        const engine::Bounds2D b = box->bounds();
        const bool above = b.min.y >= shaft.min.y && b.min.y < shaft.max.y + 3;
        EXPECT_FALSE(above && b.min.x < shaft.max.x && b.max.x > shaft.min.x) << child->name;
    }
}

// The tower's way in is a short hop: its shaft is walled from 5 units above the foot.
INSTANTIATE_TEST_SUITE_P(Maps, LiftRide,
                         ::testing::Values(LiftMap{"tower", "levels/tower", "floor3", "liftEntry", 36},
                                           LiftMap{"demo", "levels/demo", "floor1", "p3", 48}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
