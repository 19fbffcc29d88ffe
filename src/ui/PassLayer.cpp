/*
 * Shows the figures of a climb and offers the next one. updateLayer copies time and jumps from the
 * save record into the labels and ignores the data it is handed. The restart button sends
 * RestartGame and then runs Close, which lifts the pause flag before the layer starts closing.
 */
#include "ui/PassLayer.h"

#include "core/EEvent.h"
#include "core/EventMgr.h"
#include "core/Game.h"
#include "data/DataMgr.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "timing/StrTool.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

namespace hopspire {

void PassLayer::updateLayer(BaseData*) {
    if (!Game::dataMgr) return;
    const SaveData& r = Game::dataMgr->SaveData();
    // The cast drops the fraction, so 125.9 s is shown as 125.
    if (auto* t = time.get()) t->text = StrTool::sedMinTime(static_cast<std::int32_t>(r.UsedTime()));
    if (auto* t = jumpTimes.get()) t->text = std::to_string(r.JumpTimes());
}

void PassLayer::openAni() {
    if (!playOpenClip()) BaseLayer::openAni();
}

void PassLayer::addListener() {
    if (auto* b = restartGameBtn.get()) b->addListener(this, [this] { OnRestartGameBtnListener(); });
}

void PassLayer::removeListener() {
    if (auto* b = restartGameBtn.get()) b->removeListener(this);
}

void PassLayer::OnRestartGameBtnListener() {
    if (Game::evnetMgr) Game::evnetMgr->sendEvent(EEvent::RestartGame);
    Close();
}

void PassLayer::Close() {
    // The HUD clock does not count while this flag is set, so closing without this line would
    // leave an earlier pause in force.
    if (Game::dataMgr) Game::dataMgr->SaveData().GlobalSetting().isPause = false;
    onCloseStart();
}

nlohmann::json PassLayer::snapshotFields() const {
    auto obj = [](const auto& ref) { return widgetState(ref ? &ref->object() : nullptr); };
    return {{"time", obj(time)}, {"jumpTimes", obj(jumpTimes)}, {"restartGameBtn", obj(restartGameBtn)}};
}

void PassLayer::describe(engine::Fields<PassLayer>& f) {
    f("time", &PassLayer::time);
    f("jumpTimes", &PassLayer::jumpTimes);
    f("restartGameBtn", &PassLayer::restartGameBtn);
}

} // namespace hopspire
