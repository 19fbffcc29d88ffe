/*
 * Runs the settings panel on top of the save record. Its figures are read from the record, while a
 * change of a switch is written to the record first and announced by an event second. The record's
 * pause flag is set when the opening ends and cleared when closing starts. The record and the
 * managers may be null, in which case the step that needs them is skipped.
 */
#include "ui/SetLayer.h"

#include "core/EEvent.h"
#include "core/EventMgr.h"
#include "core/Game.h"
#include "core/TLayer.h"
#include "data/DataMgr.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "ui/LayerText.h"
#include "platform/ui/Toggle.h"
#include "timing/StrTool.h"
#include "ui/UIMgr.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>

namespace hopspire {

using layer_text::record;
using layer_text::setText;

// Whole values go through an integer, so 12.0 gives "12" while 12.5 falls through to fmt and gives
// "12.5". The 1e15 bound keeps the cast well inside the range of long long, and the isfinite test
// sends infinities and NaN to fmt, since casting those would be undefined.
std::string SetLayer::numberText(float value) {
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15f)
        return std::to_string(static_cast<long long>(value));
    // The shortest text that reads back as the same float.
    return fmt::format("{}", value);
}

// The two events carry no payload: the flags in the record must already hold the choice when they
// are sent. Until isAudioChosen is set those flags say nothing, so no event goes out.
void SetLayer::applyStoredAudioChoice() {
    const SaveData* r = record();
    if (!r || !Game::evnetMgr || !r->GlobalSetting().isAudioChosen) return;
    Game::evnetMgr->sendEvent(EEvent::MuteMusic);
    Game::evnetMgr->sendEvent(EEvent::MuteSound);
}

void SetLayer::onCreate() {
    // The switches show the stored choice from the first opening of a launch on. Only the
    // knob listeners are registered yet, so this moves the knobs and sends nothing.
    const SaveData* r = record();
    // With no stored choice the switches stay as the template set them.
    if (!r || !r->GlobalSetting().isAudioChosen) return;
    if (auto* t = muteMusicToggle.get()) t->setIsOn(r->GlobalSetting().isMusicOff);
    if (auto* t = muteSoundToggle.get()) t->setIsOn(r->GlobalSetting().isSoundOff);
}

void SetLayer::openAni() {
    if (!playOpenClip()) BaseLayer::openAni();
}

void SetLayer::onOpenEnd() {
    SaveData* r = record();
    if (!r) return;
    r->GlobalSetting().isPause = true;
    // The HUD's clock ran on while the panel slid open: show the time it stopped at.
    updateLayer(nullptr);
}

// Ignores its payload and reads the record afresh, so it can be called whenever the figures may be
// stale. The cast drops any fraction of the used time before it is formatted.
void SetLayer::updateLayer(BaseData*) {
    const SaveData* r = record();
    if (!r) return;
    setText(height.get(), numberText(r->Height()));
    setText(time.get(), StrTool::sedMinTime(static_cast<std::int32_t>(r->UsedTime())));
    setText(jumpTimes.get(), std::to_string(r->JumpTimes()));
}

void SetLayer::addListener() {
    if (Game::evnetMgr)
        Game::evnetMgr->addListener(EEvent::RestartGame, this, [this](BaseData* d) { OnRestartGameSure(d); });
    if (auto* b = restartGameBtn.get()) b->addListener(this, [this] { OnRestartGameBtnListener(); });
    if (auto* t = muteMusicToggle.get()) t->addListener(this, [this](bool on) { OnMuteMusicListener(on); });
    if (auto* t = muteSoundToggle.get()) t->addListener(this, [this](bool on) { onMuteSoundListener(on); });
}

// The RestartGame registration stays: the bus keeps one per listener anyway.
void SetLayer::removeListener() {
    if (auto* b = restartGameBtn.get()) b->removeListener(this);
    if (auto* t = muteMusicToggle.get()) t->removeListener(this);
    if (auto* t = muteSoundToggle.get()) t->removeListener(this);
}

// Nothing restarts here. The confirmation layer is opened at index 2, and this panel closes once
// the RestartGame event arrives at OnRestartGameSure.
void SetLayer::OnRestartGameBtnListener() {
    if (Game::uiMgr) Game::uiMgr->openLayer(TLayer::EnsureLayer, 2);
}

void SetLayer::OnRestartGameSure(BaseData*) { onCloseStart(); }

// Copies both switches on the first change, so that the flag of the one left untouched matches its
// knob once isAudioChosen makes the pair count. The handlers call it before writing their own
// flag; later calls return early and leave the flags alone.
void SetLayer::_rememberChoice() {
    SaveData* r = record();
    if (!r || r->GlobalSetting().isAudioChosen) return;
    auto& s = r->GlobalSetting();
    if (auto* t = muteMusicToggle.get()) s.isMusicOff = t->isOn();
    if (auto* t = muteSoundToggle.get()) s.isSoundOff = t->isOn();
    s.isAudioChosen = true;
}

// On means muted: switching on stores isMusicOff = true. The event must stay last, because it
// carries no value and the record is where the new state is found.
void SetLayer::OnMuteMusicListener(bool isOn) {
    _rememberChoice();
    if (SaveData* r = record()) r->GlobalSetting().isMusicOff = isOn;
    if (Game::evnetMgr) Game::evnetMgr->sendEvent(EEvent::MuteMusic);
}

void SetLayer::onMuteSoundListener(bool isOn) {
    _rememberChoice();
    if (SaveData* r = record()) r->GlobalSetting().isSoundOff = isOn;
    if (Game::evnetMgr) Game::evnetMgr->sendEvent(EEvent::MuteSound);
}

void SetLayer::OnCloseBtnListener() { onCloseStart(); }

// Goes straight on to onCloseEnd, with no closing animation between. The pause is lifted first,
// and the button and switch listeners are gone before the layer finishes closing.
void SetLayer::onCloseStart() {
    if (SaveData* r = record()) r->GlobalSetting().isPause = false;
    removeListener();
    onCloseEnd();
}

// The return value tells the sender whether the message was one this layer handles.
bool SetLayer::onUiMessage(std::string_view message) {
    if (message != "OnCloseBtnListener") return false;
    OnCloseBtnListener();
    return true;
}

// An unset reference is passed on as null, so its key still appears in the snapshot.
nlohmann::json SetLayer::snapshotFields() const {
    auto obj = [](const auto& ref) { return widgetState(ref ? &ref->object() : nullptr); };
    return {{"height", obj(height)},
            {"time", obj(time)},
            {"jumpTimes", obj(jumpTimes)},
            {"closeBtn", obj(closeBtn)},
            {"restartGameBtn", obj(restartGameBtn)},
            {"muteMusicToggle", obj(muteMusicToggle)},
            {"muteSoundToggle", obj(muteSoundToggle)}};
}

void SetLayer::describe(engine::Fields<SetLayer>& f) {
    f("height", &SetLayer::height);
    f("time", &SetLayer::time);
    f("jumpTimes", &SetLayer::jumpTimes);
    f("closeBtn", &SetLayer::closeBtn);
    f("restartGameBtn", &SetLayer::restartGameBtn);
    f("muteMusicToggle", &SetLayer::muteMusicToggle);
    f("muteSoundToggle", &SetLayer::muteSoundToggle);
}

} // namespace hopspire
