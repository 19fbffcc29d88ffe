#include "gameplay/Lift.h"

#include "audio/AudioMgr.h"
#include "core/AdsData.h"
#include "core/DynamicGameData.h"
#include "core/EEvent.h"
#include "core/EventMgr.h"
#include "core/Game.h"
#include "core/TAudio.h"
#include "core/TConstant.h"
#include "core/TLayer.h"
#include "gameplay/ZoneCameras.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "timing/Countdown.h"
#include "timing/TimerComponent.h"
#include "ui/AdsLayer.h"
#include "ui/UIMgr.h"

#include <algorithm>

namespace hopspire {

void Lift::awake() {
    if (Game::evnetMgr)
        Game::evnetMgr->addListener(EEvent::RestartGame, this, [this](BaseData* data) { RestartGame(data); });
}

void Lift::onDestroy() {
    if (Game::evnetMgr) Game::evnetMgr->removeListener(EEvent::RestartGame, this);
    _setStartPending(false);
}

// Switched off when the frog leaves the area: a ride that has not started will not start.
void Lift::onDisable() { _setStartPending(false); }

void Lift::_setStartPending(bool on) {
    // The flag is shared by every lift; only the one that set it clears it.
    if (_startPending || on) DynamicGameData::LiftRidePending = on;
    _startPending = on;
}

void Lift::start() {
    startPos = transform().position();
    isRaising = false;
}

void Lift::RestartGame(BaseData* /*data*/) {
    transform().setPosition(startPos);
    _setStartPending(false);
}

void Lift::onTriggerEnter2D(engine::Collider2D& other) {
    if (!other.compareTag("Player")) return;
    _rider = &ZoneCameras::bodyObject(other);
    _offerArmed = true;
    _still = 0;
}

void Lift::onTriggerStay2D(engine::Collider2D& other) {
    if (!_offerArmed || !other.compareTag("Player")) return;
    // A body at rest reads exactly zero.
    engine::Rigidbody2D* rb = other.attachedRigidbody();
    if (!rb || rb->velocity().x != 0 || rb->velocity().y != 0) {
        _still = 0;
        return;
    }
    _still += engine().fixedDeltaTime();
    if (_still < kOfferStill) return;
    _offerArmed = false;
    AdsData offer = makeOffer();
    if (Game::evnetMgr) Game::evnetMgr->sendEvent(EEvent::PopAds, &offer);
}

void Lift::onTriggerExit2D(engine::Collider2D& other) {
    if (other.compareTag("Player")) _offerArmed = false;
}

void Lift::withdrawOffer() {
    _offerArmed = false;
    if (!Game::uiMgr) return;
    auto* ads = dynamic_cast<AdsLayer*>(Game::uiMgr->getLayer(TLayer::AdsLayer));
    if (!ads || !ads->object().activeInHierarchy() || !ads->adsData()) return;
    const AdsData& shown = *ads->adsData();
    if (shown.noticeTxt == TConstant::AdsNotice::launchLift &&
        shown.csj.androidSlotID == TConstant::CSJSlotID::Android::LiftID())
        ads->Close();
}

AdsData Lift::makeOffer() {
    AdsData offer;
    offer.noticeTxt = TConstant::AdsNotice::launchLift;
    offer.openImgArea = false;
    offer.ignoreAds = false;
    offer.csj.androidSlotID = TConstant::CSJSlotID::Android::LiftID();
    engine::Ref<Lift> self(this);
    offer.endCallback = [self] {
        if (Lift* l = self.get()) l->StartLift();
    };
    return offer;
}

void Lift::StartLift() {
    _setStartPending(true);
    engine::Ref<engine::Component> executer(this);
    _startDelay = Game::timer ? Game::timer->Countdown(executer, kStartDelay, false)
                              : std::make_shared<Countdown>(kStartDelay, false, executer);
    engine::Ref<Lift> self(this);
    _startDelay->OnStop([self] {
        if (Lift* l = self.get()) l->_onStartDelayEnd();
    });
    _startDelay->Launch();
}

void Lift::_onStartDelayEnd() {
    // The frog left the area during the wait, which switched the lift off: a ride that cannot
    // rise would freeze the input for good.
    _setStartPending(false);
    if (!enabled()) return;
    DynamicGameData::StopPlayerInput = true;
    if (engine::SceneObject* r = _rider.get()) r->transform().setParent(&transform(), true);
    isRaising = true;
    if (Game::audioMgr) Game::audioMgr->playEffect(TAudio::liftRun, true);
}

void Lift::fixedUpdate(float dt) {
    if (!isRaising) return;
    const engine::Vec3 pos = transform().position();
    // Towards the point one unit up: never more than a unit per step, however fast.
    const float step = std::clamp(speed * dt, 0.0f, 1.0f);
    transform().setPosition({pos.x, pos.y + step, pos.z});
    // The rider goes up with the lift wherever it stands: one beside the cabin (on the floor,
    // just inside the area) would otherwise fall back each step, never leave through the top,
    // and the frozen input would never come back.
    if (engine::SceneObject* r = _rider.get(); r && r->transform().parent() == &transform())
        if (auto* rb = r->getComponent<engine::Rigidbody2D>()) rb->setVelocity({0, 0});
}

} // namespace hopspire
