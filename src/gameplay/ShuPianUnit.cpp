#include "gameplay/ShuPianUnit.h"

#include "core/Game.h"
#include "data/DataMgr.h"
#include "data/TableData.h"
#include "gameplay/tower/TowerMap.h"
#include "platform/anim/Animator.h"
#include "platform/core/SceneObject.h"
#include "ui/Dialog.h"

#include <algorithm>
#include <cmath>

namespace hopspire {

void ShuPianUnit::describe(engine::Fields<ShuPianUnit>& f) {
    f("speed", &ShuPianUnit::speed);
    f("talkFrequence", &ShuPianUnit::talkFrequence);
    f("dialog", &ShuPianUnit::dialog);
}

void ShuPianUnit::onCreate(BaseData* data) {
    BaseUnit::onCreate(data);
    _ani = object().getComponentInChildren<engine::Animator>();
}

std::int32_t ShuPianUnit::floorFor(float height) {
    const tower::TowerMapInfo& map = tower::TowerMap::loaded();
    if (map.floors > 0 && map.floorHeight > 0) {
        const auto floor = static_cast<std::int32_t>(std::floor(std::max(height, 0.0f) / map.floorHeight)) + 1;
        return std::clamp(floor, 1, map.floors);
    }
    // No map built: the line table's rows share the tower's usual height.
    const auto floors = static_cast<std::int32_t>(std::max<std::size_t>(TableData::TDialogArr.size(), 1));
    const float perFloor = kTowerHeight / static_cast<float>(floors);
    const auto floor = static_cast<std::int32_t>(std::floor(std::max(height, 0.0f) / perFloor)) + 1;
    return std::clamp(floor, 1, floors);
}

void ShuPianUnit::fixedUpdate(float dt) {
    _talkCounter += dt;

    engine::SceneObject* bubble = dialog.get();
    if (bubble && bubble->activeSelf()) {
        if (auto* ani = _ani.get()) {
            ani->SetBool("IsRun", false);
            ani->SetTrigger("Talk");
        }
    } else {
        engine::Vec3 pos = transform().position();
        const float maxStep = static_cast<float>(speed) * dt;
        const float reach = _dir.length();
        if (reach > 0 && maxStep > 0) {
            const float step = std::min(maxStep, reach);
            transform().setPosition(pos + _dir * (step / reach));
        }
        if (auto* ani = _ani.get()) ani->SetBool("IsRun", true);
    }

    const float x = transform().position().x;
    if (x <= kLeftTurnX) {
        transform().setLocalScale({-1, 1, 1});
        _dir = {1, 0, 0};
    } else if (x >= kRightTurnX) {
        transform().setLocalScale({1, 1, 1});
        _dir = {-1, 0, 0};
    }

    if (_dir == engine::Vec3{-1, 0, 0} && _talkCounter >= talkFrequence) {
        _talkCounter = 0;
        _switchDialog();
    }
}

void ShuPianUnit::_switchDialog() {
    engine::SceneObject* bubble = dialog.get();
    if (!bubble) return;
    Dialog* words = bubble->getComponent<Dialog>();
    if (bubble->activeSelf()) {
        if (words) words->hide();
        else bubble->setActive(false);
        return;
    }
    if (!words) {
        bubble->setActive(true);
        return;
    }
    const float height = Game::dataMgr ? Game::dataMgr->SaveData().Height() : 0.0f;
    auto line = TableData::getTDialogData(floorFor(height));
    words->show(line ? line->text : words->text, bubble->transform().localPosition());
}

} // namespace hopspire
