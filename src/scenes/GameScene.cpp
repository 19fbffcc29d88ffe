#include "scenes/GameScene.h"

#include "core/DynamicGameData.h"
#include "core/EEvent.h"
#include "core/EventMgr.h"
#include "core/Game.h"
#include "core/RootRefs.h"
#include "core/TConstant.h"
#include "core/TLayer.h"
#include "core/TUnit.h"
#include "data/DataMgr.h"
#include "gameplay/ShuPianUnit.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/render/VirtualCamera.h"
#include "ui/BaseLayer.h"
#include "ui/UIMgr.h"
#include "units/BaseUnit.h"
#include "units/UnitMgr.h"

namespace hopspire {

namespace {

void setCameraActive(engine::VirtualCamera* cam, bool on) {
    if (cam) cam->object().setActive(on);
}

} // namespace

// Nothing to prepare: the screens' components come with the game's registration.
void GameScene::init(callback call) { call(); }

void GameScene::onEnterStart() {
    addListener();
    engine::SceneObject* frog = InitMainSceneCharacter();
    DynamicGameData::frog = frog;
    if (Game::uiMgr) Game::uiMgr->openLayer(TLayer::MainSceneLayer, 0);

    if (Game::evnetMgr) {
        Game::evnetMgr->addListener(EEvent::RestartGame, this, [this](BaseData* d) { RestartGameListener(d); });
        Game::evnetMgr->addListener(EEvent::PopAds, this, [this](BaseData* d) { OnPlayAdsListener(d); });
    }

    if (!Game::dataMgr) {
        RestartGame();
        return;
    }
    SaveData& save = Game::dataMgr->SaveData();
    // The climb goes on where the frog last came to rest on something that stays put, whether
    // or not it has reached a save point: the time and the jumps go on too. (A moving ledge
    // starts its path again, and would not be under a frog put back where it was.) A fresh or
    // restarted record holds no resting place, and the climb starts at the bottom.
    const engine::Vec3 rest = save.restPos;
    if (rest.x * rest.x + rest.y * rest.y + rest.z * rest.z < 1e-10f) {
        RestartGame();
    } else if (BaseUnit* unit = _Character.get()) {
        unit->transform().setPosition(rest);
    }
}

void GameScene::onEnterEnd() {
    if (Game::dataMgr && !Game::dataMgr->SaveData().GlobalSetting().isGuideEnd && Game::uiMgr)
        Game::uiMgr->openLayer(TLayer::GuideLayer, 1);
    InitShuPian();
}

void GameScene::onExitEnd() {
    BaseScene::onExitEnd();
    if (Game::evnetMgr) {
        Game::evnetMgr->removeListener(EEvent::RestartGame, this);
        Game::evnetMgr->removeListener(EEvent::PopAds, this);
    }
}

engine::SceneObject* GameScene::InitMainSceneCharacter() {
    BaseUnit* unit = Game::unitMgr ? Game::unitMgr->getUnit(TUnit::Character) : nullptr;
    _Character = unit;
    if (!unit) {
        engine::Log::error("GameScene: no frog unit; the climb cannot start");
        return nullptr;
    }
    engine::SceneObject& frog = unit->object();
    if (RootRefs* root = Game::root) {
        if (engine::VirtualCamera* near = root->nearCam.get()) near->follow = &frog;
        if (engine::VirtualCamera* main = root->virtualCam.get()) {
            main->follow = &frog;
            main->lookAt = &frog;
        }
    }
    return &frog;
}

void GameScene::InitShuPian() {
    BaseUnit* unit = Game::unitMgr ? Game::unitMgr->getUnit(TUnit::ShuPian) : nullptr;
    _ShuPian = dynamic_cast<ShuPianUnit*>(unit);
    if (!_ShuPian) {
        engine::Log::error("GameScene: no companion unit");
        return;
    }
    _ShuPian->transform().setLocalPosition({10, -2.5f, 0});
}

void GameScene::RestartGame() {
    if (RootRefs* root = Game::root) {
        setCameraActive(root->rightCam.get(), false);
        setCameraActive(root->virtualCam.get(), true);
        setCameraActive(root->nearCam.get(), false);
    }
    if (BaseUnit* unit = _Character.get()) unit->transform().setPosition(engine::Vec3{} + TConstant::frogOffsetX);
}

void GameScene::RestartGameListener(BaseData* /*data*/) { RestartGame(); }

void GameScene::OnPlayAdsListener(BaseData* data) {
    if (!Game::uiMgr) return;
    // The climb is over while its result is up: a frog that went through the goal area and
    // fell on to a save point would have its offer cover the result.
    if (BaseLayer* result = Game::uiMgr->getLayer(TLayer::PassLayer); result && result->object().activeSelf()) return;
    Game::uiMgr->openLayer(TLayer::AdsLayer, 4, data);
}

} // namespace hopspire
