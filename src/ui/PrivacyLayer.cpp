/*
 * Asks for the privacy consent and either goes on or quits. Accepting preloads the rewarded video,
 * sets privacyEnsure in the record and closes the layer. Refusing quits the engine and leaves that
 * flag as it was, without closing the layer first.
 */
#include "ui/PrivacyLayer.h"

#include "core/Game.h"
#include "data/DataMgr.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Button.h"
#include "services/AdService.h"

#include <nlohmann/json.hpp>

namespace hopspire {

void PrivacyLayer::addListener() {
    // Never removed; taking back our own first keeps a reopening from doubling them.
    if (auto* b = refuseBtn.get()) {
        b->removeListener(this);
        b->addListener(this, [this] { OnRefuseBtnListener(); });
    }
    if (auto* b = acceptBtn.get()) {
        b->removeListener(this);
        b->addListener(this, [this] { OnAcceptBtnListener(); });
    }
}

// The quit notification saves the record.
void PrivacyLayer::OnRefuseBtnListener() { engine().quit(); }

void PrivacyLayer::RefusePrivacy() { engine().quit(); }

void PrivacyLayer::OnAcceptBtnListener() { AcceptPrivacy(); }

void PrivacyLayer::AcceptPrivacy() {
    // Called only on the accepting path, so refusing does not reach the ad service from here.
    AdService::preloadRewardedVideo();
    if (Game::dataMgr) Game::dataMgr->SaveData().privacyEnsure = true;
    // Comes last, so the consent is in the record before the layer starts to close.
    onCloseStart();
}

nlohmann::json PrivacyLayer::snapshotFields() const {
    auto obj = [](const auto& ref) { return widgetState(ref ? &ref->object() : nullptr); };
    return {{"refuseBtn", obj(refuseBtn)}, {"acceptBtn", obj(acceptBtn)}};
}

void PrivacyLayer::describe(engine::Fields<PrivacyLayer>& f) {
    f("refuseBtn", &PrivacyLayer::refuseBtn);
    f("acceptBtn", &PrivacyLayer::acceptBtn);
}

} // namespace hopspire
