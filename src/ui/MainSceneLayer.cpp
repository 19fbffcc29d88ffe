/*
 * Keeps the HUD in step with the save record. Opening fills the labels, and from then on button
 * clicks and bus events drive the changes: height events update the record and the distance, token
 * events redraw the count, and the first jump lets fixedUpdate run the clock. The play time lives
 * in the record, so each step reads it, adds its length and writes it back. The bus and the record
 * may both be absent, and the handlers check for that.
 */
#include "ui/MainSceneLayer.h"

#include "core/AdsData.h"
#include "core/EEvent.h"
#include "core/EventMgr.h"
#include "core/Game.h"
#include "core/ScoreData.h"
#include "core/TConstant.h"
#include "core/TLayer.h"
#include "data/DataMgr.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "timing/StrTool.h"
#include "ui/LayerText.h"
#include "ui/UIMgr.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>

namespace hopspire {

using layer_text::record;
using layer_text::setText;

std::int32_t MainSceneLayer::distanceLeft(std::int32_t height) {
    // Height 250 leaves 800 - 250 = 550; height 812 would give -12 and is held at 0.
    return std::max<std::int32_t>(0, TopHeight - height);
}

void MainSceneLayer::onCreate() {
    // Hidden until PopChessTip arrives; a click on the token button hides it again.
    if (auto* arrow = chessArrow.get()) arrow->object().setActive(false);
}

// No animation here, so the layer goes straight on to onOpenEnd, which fills the labels.
void MainSceneLayer::openAni() { onOpenEnd(); }

void MainSceneLayer::onOpenEnd() {
    if (auto* rt = object().getComponent<engine::ui::RectTransform>()) {
        rt->setOffsetMin({0, 0});
        rt->setOffsetMax({0, 0});
    }
    // Found under the token button rather than listed in describe(), and needed before
    // UpdateChessInfo below writes the count.
    chessNum = chessBtn ? chessBtn->object().getComponentInChildren<engine::ui::Text>(true) : nullptr;
    setText(timeTxt.get(), StrTool::sedMinTime(0));
    _fitClock();
    // The same figure the height events show, so opening does not flash the raw height.
    const SaveData* r = record();
    setText(heightTxt.get(), std::to_string(distanceLeft(r ? static_cast<std::int32_t>(r->Height()) : 0)));
    UpdateChessInfo();
}

void MainSceneLayer::addListener() {
    if (auto* b = setBtn.get()) b->addListener(this, [this] { OnSetBtnClickListener(); });
    if (auto* b = chessBtn.get()) b->addListener(this, [this] { OnChessClickListener(); });
    EventMgr* bus = Game::evnetMgr;
    if (!bus) return;
    bus->addListener(EEvent::ScoreChange, this, [this](BaseData* d) { OnScoreChangeListener(d); });
    bus->addListener(EEvent::FirstJump, this, [this](BaseData* d) { OnFirstJumpListener(d); });
    bus->addListener(EEvent::PopChessTip, this, [this](BaseData* d) { OnChessTipListener(d); });
    bus->addListener(EEvent::ChessChange, this, [this](BaseData* d) { OnChessChangeListener(d); });
    bus->addListener(EEvent::RestartGame, this, [this](BaseData* d) { OnRestartGameListener(d); });
}

void MainSceneLayer::removeListener() {
    if (auto* b = setBtn.get()) b->removeListener(this);
    if (auto* b = chessBtn.get()) b->removeListener(this);
    EventMgr* bus = Game::evnetMgr;
    if (!bus) return;
    // Must name the same events as addListener, or a callback that captures this would stay on the
    // bus.
    for (EEvent e : {EEvent::ScoreChange, EEvent::FirstJump, EEvent::PopChessTip, EEvent::ChessChange,
                     EEvent::RestartGame})
        bus->removeListener(e, this);
}

void MainSceneLayer::fixedUpdate(float) { UsedTimeCounter(); }

void MainSceneLayer::UpdateChessInfo() {
    const SaveData* r = record();
    if (!r) return;
    setText(chessNum.get(), "x" + std::to_string(r->ChessNum()));
    // Hidden only when the count is zero and showChessBtn is off as well.
    if (auto* b = chessBtn.get()) b->object().setActive(r->ChessNum() != 0 || r->showChessBtn);
}

void MainSceneLayer::OnScoreChangeListener(BaseData* data) {
    // The cast gives null for a missing payload as well as for one of another type.
    auto* score = dynamic_cast<ScoreData*>(data);
    if (!score) {
        engine::Log::error("MainSceneLayer: ScoreChange without a height");
        return;
    }
    if (SaveData* r = record()) r->UpdateHeight(static_cast<float>(score->height));
    setText(heightTxt.get(), std::to_string(distanceLeft(score->height)));
}

void MainSceneLayer::OnFirstJumpListener(BaseData*) { _counterOn = true; }

void MainSceneLayer::OnChessTipListener(BaseData*) {
    if (auto* arrow = chessArrow.get()) arrow->object().setActive(true);
}

void MainSceneLayer::OnChessChangeListener(BaseData*) { UpdateChessInfo(); }

void MainSceneLayer::OnRestartGameListener(BaseData*) {
    // Cleared before the redraw, which reads it: with no tokens left the button then disappears.
    if (SaveData* r = record()) r->showChessBtn = false;
    UpdateChessInfo();
}

void MainSceneLayer::OnSetBtnClickListener() {
    if (Game::uiMgr) Game::uiMgr->openLayer(TLayer::SetLayer, 1);
}

void MainSceneLayer::OnChessClickListener() {
    if (auto* arrow = chessArrow.get()) arrow->object().setActive(false);
    SaveData* r = record();
    if (!r) return;
    // With no tokens the click sends an ad offer whose end callback adds three; otherwise it opens
    // the layer for using one.
    if (r->ChessNum() <= 0) {
        AdsData offer;
        offer.noticeTxt = TConstant::AdsNotice::rechargeChess;
        offer.openImgArea = true;
        offer.ignoreAds = false;
        offer.csj.androidSlotID = TConstant::CSJSlotID::Android::QuickBackID();
        // The record in use when the reward arrives, not the one of this moment.
        offer.endCallback = [] {
            if (Game::dataMgr) Game::dataMgr->SaveData().ChangeChessNum(3);
        };
        // offer is a local, so the pointer is valid only until this function returns; a listener
        // that needs the callback later has to copy it.
        if (Game::evnetMgr) Game::evnetMgr->sendEvent(EEvent::PopAds, &offer);
        return;
    }
    if (Game::uiMgr) Game::uiMgr->openLayer(TLayer::UseChessLayer, 2);
    r->hideChessTip = true;
}

void MainSceneLayer::UsedTimeCounter() {
    // Nothing in this class clears _counterOn, so after the first jump only a pause or a missing
    // record holds the clock.
    if (!_counterOn) return;
    SaveData* r = record();
    if (!r || r->GlobalSetting().isPause) return;
    const float t = r->UsedTime() + engine().fixedDeltaTime();
    // Only the label loses the fraction: 83.98 s shows as 83 while the record keeps 83.98.
    const auto s = static_cast<std::int32_t>(t);
    setText(timeTxt.get(), StrTool::sedMinTime(s));
    _fitClock();
    r->UpdateTime(t);
    // Runs after UpdateTime, so the listener finds the new time in the record.
    if (clockStepped) clockStepped();
}

// The template leaves the clock room for "000:00": a longer time (a thousand minutes and more,
// summed over many sessions) is drawn smaller instead of running into the height's icon.
void MainSceneLayer::_fitClock() {
    engine::ui::Text* t = timeTxt.get();
    if (!t) return;
    // Taken before any shrinking, so later sizes are worked out from the template's and do not
    // shrink step by step.
    if (_clockFontSize == 0) _clockFontSize = t->fontSize;
    constexpr int roomFor = 6;
    const auto chars = static_cast<int>(t->text.size());
    // Multiplied before dividing, since 6 / 7 alone is 0 in integers: at size 60, "1000:00" has 7
    // characters and gets 360 / 7 = 51.
    t->fontSize = chars <= roomFor ? _clockFontSize : _clockFontSize * roomFor / chars;
}

nlohmann::json MainSceneLayer::snapshotFields() const {
    auto obj = [](const auto& ref) { return widgetState(ref ? &ref->object() : nullptr); };
    return {{"timeTxt", obj(timeTxt)},   {"heightTxt", obj(heightTxt)},   {"setBtn", obj(setBtn)},
            {"chessBtn", obj(chessBtn)}, {"chessArrow", obj(chessArrow)}, {"chessNum", obj(chessNum)}};
}

void MainSceneLayer::describe(engine::Fields<MainSceneLayer>& f) {
    f("timeTxt", &MainSceneLayer::timeTxt);
    f("heightTxt", &MainSceneLayer::heightTxt);
    f("setBtn", &MainSceneLayer::setBtn);
    f("chessBtn", &MainSceneLayer::chessBtn);
    f("chessArrow", &MainSceneLayer::chessArrow);
}

} // namespace hopspire
