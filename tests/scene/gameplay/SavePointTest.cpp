/*
 * Checks a save point from the frog's entry through the wait and the offer to its acceptance, and
 * the restoring of all points from the save record. Points are built first and the manager after
 * them, because it is handed the list as it stands then, and an entry made before it starts does
 * not count. Offers are collected rather than shown: calling an offer's endCallback stands for
 * accepting it, and leaving it uncalled for closing it. Some tests skip the frog and take the
 * offer straight from makeOffer().
 */
#include "GameplayScene.h"

#include "core/TConstant.h"
#include "gameplay/SavePoint.h"
#include "gameplay/SavePointsManager.h"
#include "platform/anim/Animator.h"

namespace gameplay_test {
namespace {

// The flag of a save point: "IsActive" switches it between its two states.
std::shared_ptr<const AnimatorController> flagController() {
    auto c = std::make_shared<AnimatorController>();
    c->parameters.push_back({"IsActive", AnimatorParameterType::Bool});
    AnimatorController::State off{"inactive"}, on{"active"};
    off.transitions.push_back({"inactive", "active", {{"IsActive", AnimatorConditionMode::If}}});
    on.transitions.push_back({"active", "inactive", {{"IsActive", AnimatorConditionMode::IfNot}}});
    // The states are copied here, so their transitions must be added before this line.
    c->states = {off, on};
    c->defaultState = "inactive";
    return c;
}

class SavePointTest : public GameplayScene {
public:
    SceneObject* points = nullptr;
    std::vector<SavePoint*> sp;
    std::vector<Animator*> flags;
    SavePointsManager* manager = nullptr;

    // Save points as siblings under one parent, each a 4 x 4 trigger area standing on a
    // floor of its own.
    SavePoint& addPoint(Vec2 pos, float launchDelay, bool ignoreAd = false) {
        if (!points) points = &object("points", {0, 0});
        // The number of points so far names the floor and the area: the first call makes floor0
        // and point0.
        ground("floor" + std::to_string(sp.size()), {pos.x, pos.y - 0.5f}, {6, 1});
        BoxCollider2D& area = box("point" + std::to_string(sp.size()), {pos.x, pos.y + 2}, {4, 4}, "Trigger",
                                  true, points);
        // Moves the object down to the floor and, with the offset below, leaves the area where it
        // was, from pos.y to pos.y + 4. The object's own position matters because the return
        // position is derived from it.
        area.transform().setPosition({pos.x, pos.y, 0});
        area.offset = {0, 2};
        // The animated child is there before the point wakes, as in its template.
        Animator& flag = object("flag", {pos.x + 1, pos.y}, &area.object()).addComponent<Animator>();
        flag.setController(flagController());
        flags.push_back(&flag);
        auto& p = area.object().addComponent<SavePoint>();
        p.launchDelay = launchDelay;
        p.ignoreAd = ignoreAd;
        sp.push_back(&p);
        return p;
    }
    SavePointsManager& addManager() {
        manager = &object("manager", {0, 0}).addComponent<SavePointsManager>();
        // The place in this list is the point's key in the save record, so points must be added in
        // the order the test counts them.
        for (SavePoint* p : sp) manager->savePoints.push_back(p);
        return *manager;
    }
    // A frog dropped just above `pos`; it lands inside the area there.
    Rigidbody2D& frogAt(Vec2 pos) {
        Rigidbody2D& rb = frog({pos.x, pos.y + 0.6f});
        DynamicGameData::frog = &rb.object();
        return rb;
    }
};

TEST_F(SavePointTest, OfferComesAfterLaunchDelayOfStandingStillOncePerEntry) {
    SavePoint& p = addPoint({0, 0}, 2.0f);
    addManager();
    Rigidbody2D& rb = frogAt({0, 0});
    frames(1);
    // Read one frame after the frog is placed, so it can be about a step off the real entry; the
    // bounds below allow 0.021 s either way.
    const float entered = engine.fixedTime();
    seconds(1.9f);
    EXPECT_TRUE(offers.empty());
    // 1.9 s is short of the 2 s delay and 2.2 s is past it, so the offer has to fall in between.
    seconds(0.3f);
    ASSERT_EQ(offers.size(), 1u);
    EXPECT_GE(offerTimes[0] - entered, 2.0f - 0.021f);
    EXPECT_LE(offerTimes[0] - entered, 2.0f + 0.021f);
    EXPECT_EQ(rb.velocity().y, 0.0f);

    const AdsData& o = offers[0];
    EXPECT_EQ(o.noticeTxt, TConstant::AdsNotice::backPos);
    EXPECT_TRUE(o.openImgArea);
    EXPECT_FALSE(o.ignoreAds);
    EXPECT_EQ(o.csj.androidSlotID, TConstant::CSJSlotID::Android::QuickBackID());
    EXPECT_TRUE(o.csj.iosSlotID.empty());
    EXPECT_EQ(sounds, (std::vector<std::string>{"once:savePoint"}));

    // The offer is closed (no callback): silent while the frog stays.
    seconds(5);
    EXPECT_EQ(offers.size(), 1u);
    EXPECT_FALSE(p.isActive);

    // Out and back in arms it anew.
    rb.transform().setPosition({20, 5, 0});
    // The exit must be noticed before the frog is put back, or there would be no new entry to arm
    // the offer.
    frames(3);
    rb.transform().setPosition({0, 0.6f, 0});
    seconds(2.5f);
    EXPECT_EQ(offers.size(), 2u);
}

TEST_F(SavePointTest, FrogInsideBeforeTheManagerStartsIsIgnoredUntilItReEnters) {
    addPoint({0, 0}, 0.5f);
    Rigidbody2D& rb = frogAt({0, 0});
    // Twice the 0.5 s delay goes by with the frog inside and no manager.
    seconds(1);
    addManager();
    seconds(2);
    EXPECT_TRUE(offers.empty());
    // The point is ready by now; it is the early entry that does not count, so waiting longer
    // brings no offer.
    EXPECT_TRUE(sp[0]->initEnd);

    rb.transform().setPosition({20, 5, 0});
    frames(3);
    rb.transform().setPosition({0, 0.6f, 0});
    seconds(1.5f);
    EXPECT_EQ(offers.size(), 1u);
}

TEST_F(SavePointTest, AFrogThatNeverStandsStillGetsNoOffer) {
    addPoint({0, 0}, 0.2f);
    addManager();
    // Held at 2.5 and rising 0.5 per second, the frog is at about 3.5 after 2 s. It is still
    // inside the area, which ends at 4, so leaving it is not why the offer stays away.
    Rigidbody2D& rb = frog({0, 2.5f}, true);
    DynamicGameData::frog = &rb.object();
    rb.setVelocity({0, 0.5f}); // drifts up through the area
    seconds(2);
    EXPECT_TRUE(offers.empty());
}

TEST_F(SavePointTest, ActivationAboveTheReturnPositionGrantsThreeTokensAndMovesItOneUnitAbove) {
    addPoint({-3, 10}, 0.2f);
    addPoint({6, 30}, 0.2f);
    addManager();
    frames(2);
    // 20 lies between the two points at 10 and 30, so one is below the return position and the
    // other above it.
    save().UpdatelastSavePosition({0, 20});

    // Lower than the return position: stored, but nothing granted.
    sp[0]->makeOffer().endCallback();
    EXPECT_TRUE(sp[0]->isActive);
    EXPECT_EQ(save().SavePointsActive().at(0), true);
    EXPECT_EQ(save().ChessNum(), 0);
    EXPECT_EQ(save().LastSavePosition(), Vec2(0, 20));

    sp[1]->makeOffer().endCallback();
    EXPECT_EQ(save().SavePointsActive().at(1), true);
    EXPECT_EQ(save().ChessNum(), 3);
    // The point stands at y = 30 and the return position goes one unit higher, to 31.
    EXPECT_EQ(save().LastSavePosition(), Vec2(6, 31));
    EXPECT_TRUE(flags[1]->GetBool("IsActive"));
    // The parameter is set at once, but the animator needs a frame to change its state.
    frames(1);
    EXPECT_EQ(flags[1]->currentStateName(), "active");

    // An active point ignores the frog.
    Rigidbody2D& rb = frogAt({6, 30});
    (void)rb;
    seconds(1);
    EXPECT_TRUE(offers.empty());
}

TEST_F(SavePointTest, WaivedPointShowsTheTokenButtonOnEntryAndOffersWithoutAnAd) {
    addPoint({0, 0}, 0.3f, true);
    addManager();
    EXPECT_FALSE(save().showChessBtn);
    frogAt({0, 0});
    // Two frames are far shorter than the 0.3 s delay, so the button cannot have come from an
    // offer.
    frames(2);
    EXPECT_TRUE(save().showChessBtn); // before any offer, whatever the player decides
    seconds(1);
    ASSERT_EQ(offers.size(), 1u);
    EXPECT_TRUE(offers[0].ignoreAds);
}

TEST_F(SavePointTest, ManagerRestoresFromTheRecordByIndexAndRestartClearsEveryPoint) {
    addPoint({0, 0}, 1);
    addPoint({10, 10}, 1);
    addPoint({20, 20}, 1);
    // The record holds true for index 1, false for index 2 and nothing for index 0, which covers
    // the three cases a restore can meet.
    save().UpdateSavePoints(1, true);
    save().UpdateSavePoints(2, false);
    sp[0]->isActive = true; // no key in the record: becomes false
    addManager();
    frames(1);
    EXPECT_FALSE(sp[0]->isActive);
    EXPECT_TRUE(sp[1]->isActive);
    EXPECT_FALSE(sp[2]->isActive);
    EXPECT_EQ(sp[2]->selfPos, Vec3(20, 20, 0));

    EXPECT_FALSE(flags[0]->GetBool("IsActive"));
    EXPECT_TRUE(flags[1]->GetBool("IsActive"));
    EXPECT_FALSE(flags[2]->GetBool("IsActive"));

    // Point 1 was restored as active, so the restart has a flag to lower as well as points that
    // are already off.
    bus.sendEvent(EEvent::RestartGame, nullptr);
    for (SavePoint* p : sp) EXPECT_FALSE(p->isActive);
    for (Animator* f : flags) EXPECT_FALSE(f->GetBool("IsActive"));
    frames(1);
    for (Animator* f : flags) EXPECT_EQ(f->currentStateName(), "inactive");
}

TEST_F(SavePointTest, AnOfferAcceptedAfterThePointIsGoneDoesNothing) {
    SavePoint& p = addPoint({0, 0}, 1);
    addManager();
    frames(1);
    // The copy keeps its callback after the point is destroyed, as an offer still open at that
    // moment would.
    AdsData offer = p.makeOffer();
    engine.destroy(p.object());
    frames(1);
    // Must neither write a record entry nor grant tokens, though the same call on a living point
    // stores its activation.
    offer.endCallback();
    EXPECT_TRUE(save().SavePointsActive().empty());
    EXPECT_EQ(save().ChessNum(), 0);
}

} // namespace
} // namespace gameplay_test
