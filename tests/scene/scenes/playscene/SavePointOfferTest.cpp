// A save point met in play: its chime, its offer and what the record keeps of it.
#include "scene/scenes/playscene/PlayWorld.h"
#include "unit/data/StoredRecord.h"

#include "audio/AudioMgr.h"
#include "core/TAudio.h"
#include "core/TLayer.h"
#include "gameplay/PlayerController.h"
#include "gameplay/SavePoint.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/save/SaveStore.h"
#include "ui/BaseLayer.h"
#include "ui/UIMgr.h"
#include "units/BaseUnit.h"

#include <cmath>
#include <optional>
#include <string>

namespace {

using hopspire::Game;

class SavePointOffer : public ::testing::Test {
protected:
    void SetUp() override {
        scene = w.play([](hopspire::SaveData& save) { save.GlobalSetting().isGuideEnd = true; });
        ASSERT_NE(scene, nullptr);
        frog = &scene->character()->object();
        rb = frog->getComponent<engine::Rigidbody2D>();
        controller = frog->getComponent<hopspire::PlayerController>();
        engine::SceneObject* point = scene->object().find("tower/map/savePoints/free");
        ASSERT_NE(point, nullptr);
        savePoint = point->getComponent<hopspire::SavePoint>();
        ASSERT_NE(savePoint, nullptr);
        w.frames(5);
    }
    bool adsOpen() {
        hopspire::BaseLayer* ads = Game::uiMgr->getLayer(hopspire::TLayer::AdsLayer);
        return ads && ads->object().activeInHierarchy();
    }
    // Puts the frog on the ledge under the save point and lets it settle there.
    void standInThePoint() {
        const engine::Vec3 p = savePoint->transform().position();
        frog->transform().setPosition({p.x, p.y + 0.2f, 0});
        rb->setVelocity({0, 0});
        for (int i = 0; i < 120; ++i) {
            w.frames(1);
            if (rb->velocity().x == 0 && rb->velocity().y == 0 && !controller->isJumping()) break;
        }
    }

    PlayWorld w;
    hopspire::GameScene* scene = nullptr;
    engine::SceneObject* frog = nullptr;
    engine::Rigidbody2D* rb = nullptr;
    hopspire::PlayerController* controller = nullptr;
    hopspire::SavePoint* savePoint = nullptr;
};

// The offer opens while the player holds a charge: the layer drops the charge, and that
// clean-up must end the charge's sound, not the chime that announces the offer.
TEST_F(SavePointOffer, TheChimeOutlastsTheChargeItsOfferCancels) {
    standInThePoint();
    ASSERT_FALSE(adsOpen());
    w.touch->press({static_cast<float>(w.eng->screenWidth()) * 0.75f, static_cast<float>(w.eng->screenHeight()) * 0.7f});
    int frame = 0;
    for (; frame < 180 && !adsOpen(); ++frame) w.frames(1);
    ASSERT_TRUE(adsOpen()) << "no offer within 3 s of standing in the save point";
    EXPECT_FALSE(controller->IsHold()) << "the offer did not drop the charge";
    engine::AudioSource* effect = Game::audioMgr->effect.get();
    ASSERT_NE(effect, nullptr);
    EXPECT_TRUE(effect->isPlaying()) << "the chime was cut";
    // The charge's own loop is over; only the chime sounds, and it ends by itself.
    EXPECT_FALSE(effect->clip && effect->loop);
    w.touch->release();
    w.frames(120);
    EXPECT_FALSE(effect->isPlaying());
}

// Activation grants tokens and moves the return point: a game killed right after must still
// have both, without waiting for the next landing.
TEST_F(SavePointOffer, ActivationReachesTheStoreWithoutALanding) {
    standInThePoint();
    Game::dataMgr->WaitForBackground();
    const std::int32_t tokens = Game::dataMgr->SaveData().ChessNum();
    savePoint->Activate();
    // No landing from here on: the frog stands still in the save point.
    w.frames(2);
    Game::dataMgr->WaitForBackground();
    const auto record = testsupport::storedRecord(w.dataDir);
    ASSERT_TRUE(record);
    EXPECT_EQ((*record)["_chessNum"], tokens + 3) << record->dump();
    const auto& back = (*record)["_lastSavePosition"];
    ASSERT_TRUE(back.is_array() && back.size() >= 2) << record->dump();
    EXPECT_NEAR(back[1].get<float>(), savePoint->selfPos.y + 1, 1e-4);
    EXPECT_EQ((*record)["_savePointsActive"].dump().find("true") != std::string::npos, true) << record->dump();

    // Spending one outside any landing is kept as well.
    Game::dataMgr->SaveData().ChangeChessNum(-1);
    w.frames(2);
    Game::dataMgr->WaitForBackground();
    EXPECT_EQ((*testsupport::storedRecord(w.dataDir))["_chessNum"], tokens + 2);
}

} // namespace
