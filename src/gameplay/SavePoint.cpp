/*
 * Turns a stay in a trigger area into an activation offer and, once the offer completes, into a
 * stored return position. Entering arms the point and zeroes its timer, staying counts time until
 * the offer goes out as a PopAds event, and the offer's endCallback leads to Activate. The
 * triggers are ignored until initEnd is set, which SavePointsManager::start does after filling
 * isActive and selfPos.
 */
#include "gameplay/SavePoint.h"

#include "audio/AudioMgr.h"
#include "core/AdsData.h"
#include "core/DynamicGameData.h"
#include "core/EEvent.h"
#include "core/EventMgr.h"
#include "core/Game.h"
#include "core/TAudio.h"
#include "core/TConstant.h"
#include "data/DataMgr.h"
#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Rigidbody2D.h"

namespace hopspire {

void SavePoint::awake() {
    _ani = object().getComponentInChildren<engine::Animator>(true);
}

bool SavePoint::_accepts(engine::Collider2D& other) const {
    return initEnd && !isActive && other.compareTag("Player");
}

void SavePoint::onTriggerEnter2D(engine::Collider2D& other) {
    if (!_accepts(other)) return;
    if (!_frogRB) {
        if (engine::SceneObject* frog = DynamicGameData::frog.get())
            _frogRB = frog->getComponent<engine::Rigidbody2D>();
        // Without a registered frog the body that came in is the one to watch.
        if (!_frogRB) _frogRB = other.attachedRigidbody();
    }
    _launchTrigger = true;
    _launchTick = 0;
    if (ignoreAd && Game::dataMgr) Game::dataMgr->SaveData().showChessBtn = true;
}

void SavePoint::onTriggerStay2D(engine::Collider2D& other) {
    if (!_accepts(other)) return;
    _launchTick += engine().fixedDeltaTime();
    engine::Rigidbody2D* rb = _frogRB.get();
    // The timer counts the whole stay; the vertical speed only has to be exactly zero in the step
    // that sends the offer.
    if (_launchTick < launchDelay || !_launchTrigger || !rb || rb->velocity().y != 0.0f) return;

    if (Game::audioMgr) Game::audioMgr->playEffectOnce(TAudio::savePoint);
    // Disarmed before the event goes out, so one arming brings one offer; a new entry arms it
    // again.
    _launchTrigger = false;
    AdsData offer = makeOffer();
    if (Game::evnetMgr) Game::evnetMgr->sendEvent(EEvent::PopAds, &offer);
}

AdsData SavePoint::makeOffer() {
    AdsData offer;
    offer.noticeTxt = TConstant::AdsNotice::backPos;
    offer.openImgArea = true;
    offer.ignoreAds = ignoreAd;
    offer.csj.androidSlotID = TConstant::CSJSlotID::Android::QuickBackID();
    // The ad may end after the scene is gone; then there is nothing left to activate.
    engine::Ref<SavePoint> self(this);
    offer.endCallback = [self] {
        if (SavePoint* p = self.get()) p->Activate();
    };
    return offer;
}

void SavePoint::Activate() {
    isActive = true;
    if (!Game::dataMgr) {
        engine::Log::error("SavePoint: no save record; the activation is not stored");
        RefreshAnimation();
        return;
    }
    SaveData& save = Game::dataMgr->SaveData();
    // The key is the sibling index, while the manager restores by list index, so both orders must
    // match.
    save.UpdateSavePoints(transform().siblingIndex(), *this);
    RefreshAnimation();
    // A height of 40 is passed on as 41 because of _upOffset, so a later point at 40.5 is not
    // higher and grants nothing.
    if (selfPos.y > save.LastSavePosition().y) {
        save.ChangeChessNum(3);
        save.UpdatelastSavePosition({selfPos.x + _upOffset.x, selfPos.y + _upOffset.y});
    }
    // Stored now, not at the next landing: a game ended before it must keep the activation.
    Game::dataMgr->SaveInBackground();
}

void SavePoint::RefreshAnimation() {
    if (engine::Animator* ani = _ani.get()) ani->SetBool("IsActive", isActive);
}

void SavePoint::Reset() {
    isActive = false;
    RefreshAnimation();
}

} // namespace hopspire
