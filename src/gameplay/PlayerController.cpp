/*
 * Turns touch presses into charged jumps. A press that is allowed starts the charge and fixes the
 * side, each physics step adds force, and the release turns the force into an impulse on the body.
 * fixedUpdate also decides from the velocity whether the frog is airborne, and that flag gates the
 * next press, the trail, the animation and the saved position. A charge ends either in EndJump
 * with a jump or in _cancelCharge without one; both put the force back to its start. awake must
 * run before start, which subscribes to the input created there.
 */
#include "gameplay/PlayerController.h"

#include "audio/AudioMgr.h"
#include "core/EEvent.h"
#include "core/EventMgr.h"
#include "core/DynamicGameData.h"
#include "core/Game.h"
#include "core/RootRefs.h"
#include "core/TAudio.h"
#include "core/TLayer.h"
#include "core/TUnit.h"
#include "data/DataMgr.h"
#include "gameplay/CharacterContainer.h"
#include "gameplay/JumpFxUnit.h"
#include "gameplay/MovablePlatform.h"
#include "gameplay/PlayerInput.h"
#include "gameplay/ZoneCameras.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/input/InputSystem.h"
#include "platform/input/Touchscreen.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/VirtualCamera.h"
#include "ui/UIMgr.h"
#include "units/UnitMgr.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <utility>

namespace hopspire {

namespace {

SaveData* saveRecord() { return Game::dataMgr ? &Game::dataMgr->SaveData() : nullptr; }

// An unset camera counts as inactive, so a rig may lack any of its cameras.
bool camActive(const engine::Ref<engine::VirtualCamera>& cam) {
    engine::VirtualCamera* c = cam.get();
    return c && c->object().activeSelf();
}

// The cameras the controller looks at: the test rig when one is set, else the root's.
bool currentRig(ZoneCameras::Rig& out) {
    if (ZoneCameras::rigOverride) {
        out = *ZoneCameras::rigOverride;
        return true;
    }
    if (!Game::root) return false;
    out = {Game::root->virtualCam, Game::root->nearCam, Game::root->rightCam, Game::root->leftCam};
    return true;
}

// With no audio manager or no source the answer is no, the same as silence.
bool effectPlaying() {
    if (!Game::audioMgr) return false;
    engine::AudioSource* src = Game::audioMgr->effect.get();
    return src && src->isPlaying();
}

} // namespace

// Listens to the touch screen for exactly as long as it exists. It holds plain references, so the
// controller and the touch screen must both outlive it.
class PlayerController::PressWatch : public engine::Touchscreen::Listener {
public:
    PressWatch(PlayerController& owner, engine::Touchscreen& touch) : owner_(owner), touch_(touch) {
        touch_.addListener(this);
    }
    ~PressWatch() override { touch_.removeListener(this); }
    void onTouch(const engine::Touchscreen::Event& e) override {
        // Only the start of a touch sets the flag; moves and releases leave the answer from the
        // landing alone. Each new touch overwrites it.
        if (e.phase == engine::Touchscreen::Phase::Began) owner_._pressOnUI = owner_._pointerOverUI();
    }

private:
    PlayerController& owner_;
    engine::Touchscreen& touch_;
};

// Defined here rather than in the header because the unique_ptr members need the full PressWatch
// and PlayerInput types.
PlayerController::PlayerController() = default;
// The touch screen is a system, so it is still there when the frog goes.
PlayerController::~PlayerController() = default;

void PlayerController::_watchPresses(bool on) {
    if (!on) {
        // Destroying the watch is what unregisters the listener.
        _pressWatch.reset();
        // A flag left over from before the disable would refuse the first press after it.
        _pressOnUI = false;
        return;
    }
    // Enabling twice must not register a second listener.
    if (_pressWatch) return;
    engine::Touchscreen* touch = nullptr;
    if (engine::InputSystem* input = engine::InputSystem::current()) touch = &input->touchscreen();
    if (!touch) touch = engine().system<engine::Touchscreen>();
    if (touch) _pressWatch = std::make_unique<PressWatch>(*this, *touch);
}

void PlayerController::describe(engine::Fields<PlayerController>& f) { f("tuoweiFX", &PlayerController::tuoweiFX); }

void PlayerController::awake() {
    _rb = object().getComponent<engine::Rigidbody2D>();
    _playerInput = std::make_unique<PlayerInput>();
    _ani = object().getComponentInChildren<engine::Animator>(true);
    _container = object().getComponentInChildren<CharacterContainer>(true);
    // The hook is shared by all frogs and filled only while empty, so a handler set earlier stays.
    // It needs no instance, because dropCharge finds the controller on the object it is given.
    if (!UIMgr::dropFrogCharge) UIMgr::dropFrogCharge = &PlayerController::dropCharge;
}

void PlayerController::dropCharge(engine::SceneObject& frog) {
    if (auto* pc = frog.getComponent<PlayerController>()) pc->setIsHold(false);
}

void PlayerController::start() {
    engine::InputAction& jump = _playerInput->GamePlay().Jump();
    jump.started.add(this, [this](const engine::CallbackContext& c) { StartJump(c); });
    jump.canceled.add(this, [this](const engine::CallbackContext& c) { EndJump(c); });
    if (engine::ParticleSystem* trail = tuoweiFX.get()) {
        _emissionModule = trail->emission();
        // The rate set up on the trail is remembered here because fixedUpdate writes 0 on the
        // ground and needs this value back in the air.
        _tuoweiEmmision = _emissionModule.rateOverTime();
    }
    _jumpForce = kStartForce;
}

void PlayerController::onEnable() {
    _watchPresses(true);
    if (_playerInput) _playerInput->Enable();
}

void PlayerController::onDisable() {
    _watchPresses(false);
    if (!_playerInput) return;
    // Disabling can cancel a held press and so call EndJump at once. The flag makes EndJump return
    // there; the charge is then dropped below without a jump.
    _disabling = true;
    _playerInput->Disable();
    _disabling = false;
    // No finger can end this charge any more.
    setIsHold(false);
}

// Clearing a running charge takes the full clean-up, and clearing when none runs changes nothing.
// Setting it to true only raises the flag: the side, the effect and the animation trigger belong
// to StartJump.
void PlayerController::setIsHold(bool hold) {
    if (!hold && _isHold) {
        _cancelCharge();
        return;
    }
    _isHold = hold;
}

void PlayerController::_cancelCharge() {
    _isHold = false;
    _jumpForce = kStartForce;
    _holdDuration = 0;
    // Only the charge's own sound: the layer that dropped the charge may have come with a
    // chime of its own (a save point's offer), which must be heard out.
    if (Game::audioMgr) {
        Game::audioMgr->stopEffectClip(TAudio::storage);
        Game::audioMgr->stopEffectClip(TAudio::storageKeep);
    }
    if (JumpFxUnit* fx = _jumpFXUnit.get()) {
        // Detached first, so the fading effect no longer belongs to the frog.
        fx->transform().setParent(nullptr, true);
        fx->Stop();
    }
    _jumpFXUnit = nullptr;
}

bool PlayerController::_pointerOverUI() const { return Game::uiMgr && Game::uiMgr->IsMouseOverUI(); }

void PlayerController::StartJump(const engine::CallbackContext&) {
    // Read and cleared in one go, so a touch on the UI refuses one press and not the next one as
    // well.
    const bool pressOnUI = std::exchange(_pressOnUI, false);
    const bool overUI = pressOnUI || _pointerOverUI();
    // The click is heard for a press on the UI even when the jump would be refused for another
    // reason, such as stopped input.
    if (overUI && Game::audioMgr) Game::audioMgr->playEffectOnce(TAudio::uiClick);
    if (_isJumping || pressOnUI || _pointerOverUI() || DynamicGameData::StopPlayerInput) return;

    _isHold = true;
    if (engine::Animator* ani = _ani.get()) ani->SetTrigger("IsHold");
    // When this clip runs out during the charge, fixedUpdate follows it with storageKeep.
    if (Game::audioMgr) Game::audioMgr->playEffect(TAudio::storage, false);

    // A press while a charge still runs (its release was ignored) replaces the effect: the old
    // one must not stay on the frog forever, out of the pool.
    if (JumpFxUnit* old = _jumpFXUnit.get(); old && old->transform().parent() == &transform()) {
        old->transform().setParent(nullptr, true);
        old->Stop();
    }
    BaseUnit* unit = Game::unitMgr ? Game::unitMgr->getUnit(TUnit::JumpFX) : nullptr;
    // With no unit manager, or a unit of another type, the reference stays empty and the jump
    // works without an effect.
    _jumpFXUnit = dynamic_cast<JumpFxUnit*>(unit);
    if (JumpFxUnit* fx = _jumpFXUnit.get()) {
        fx->Play(transform().position());
        fx->transform().setParent(&transform(), true);
    }
    ReadInputData();
}

void PlayerController::ReadInputData() {
    engine::Touchscreen* touch = nullptr;
    if (engine::InputSystem* input = engine::InputSystem::current()) touch = &input->touchscreen();
    if (!touch) touch = engine().system<engine::Touchscreen>();
    if (!touch) {
        engine::Log::error("PlayerController: no touch screen to read the jump side from");
        // The direction of the previous press stays in force.
        return;
    }
    _touchPosition = touch->primaryPosition();
    // On a screen 1080 wide half is 540: a touch at x 539 gives a sideways share of -0.25, one at
    // 540 gives +0.25. The side is read at the press only, so sliding the finger later does not
    // change it.
    const int half = engine().screenWidth() / 2;
    const bool left = _touchPosition.x < static_cast<float>(half);
    _jumpDirection = {left ? -kSideShare : kSideShare, 0};
    // The container is mirrored, not the frog's own transform.
    if (CharacterContainer* c = _container.get()) c->transform().setLocalScale({left ? -1.0f : 1.0f, 1, 1});
}

void PlayerController::fixedUpdate(float dt) {
    // Stopped input freezes the whole step: force, airborne flag, trail, record and animation keep
    // their last values.
    if (DynamicGameData::StopPlayerInput) return;

    ZoneCameras::Rig rig;
    const bool haveRig = currentRig(rig);
    // While a side camera is active the near camera is left as it is, in both branches below.
    const bool sideCam = haveRig && (camActive(rig.rightCam) || camActive(rig.leftCam));
    if (_isHold) {
        // Grows per physics step, not per second: from 5 it reaches the limit of 36 after 62
        // steps. It may run past that here, since EndJump does the clamping.
        _jumpForce += kForceStep;
        _holdDuration += dt;
        if (haveRig && !sideCam) _setNearCam(true);
    } else {
        if (haveRig && !sideCam) _setNearCam(false);
        _holdDuration = 0;
    }

    const engine::Vec2 v = _rb ? _rb->velocity() : engine::Vec2{};
    // Both axes count because the vertical speed passes through zero at the top of an arc; the
    // sideways speed still marks the frog as airborne there.
    _isJumping = std::fabs(v.y) > kAirborneVertical || std::fabs(v.x) > kAirborneHorizontal;

    if (_isJumping) {
        if (JumpFxUnit* fx = _jumpFXUnit.get()) fx->Stop();
        _emissionModule.setRateOverTime(_tuoweiEmmision);
    } else {
        _emissionModule.setRateOverTime(0);
        // A ride paid for and about to start has put where it ends in the record already.
        if (SaveData* save = saveRecord(); save && !DynamicGameData::LiftRidePending) {
            save->frogPos = transform().position();
            // A place on a moving ledge will not stay where it is, so only frogPos follows the
            // ride and restPos keeps the last spot off such a ledge.
            if (!_onMovingLedge()) save->restPos = save->frogPos;
        }
    }

    UpdateaAnimation();

    // Comes after the first charge clip has ended, and starts the sound again if something else
    // cut it off.
    if (_isHold && Game::audioMgr && !effectPlaying()) Game::audioMgr->playEffect(TAudio::storageKeep, true);
}

bool PlayerController::_onMovingLedge() const {
    // A moving ledge carries the frog as its child from the first touch.
    const engine::Transform* carrier = transform().parent();
    return carrier && carrier->object().getComponentInParent<MovablePlatform>() != nullptr;
}

void PlayerController::_setNearCam(bool on) const {
    ZoneCameras::Rig rig;
    if (!currentRig(rig)) return;
    if (engine::VirtualCamera* near = rig.nearCam.get()) near->object().setActive(on);
}

void PlayerController::EndJump(const engine::CallbackContext&) {
    if (_disabling) return;
    // A release refused here leaves _isHold set, so the charge keeps growing until a later release
    // is accepted or setIsHold(false) drops it.
    if (!_isHold || _isJumping || _pointerOverUI() || DynamicGameData::StopPlayerInput) return;

    _isHold = false;
    // After 10 steps the force is 10 and passes unchanged; after 80 it is 45 and becomes 36.
    _jumpForce = std::clamp(_jumpForce, kMinForce, kMaxForce);
    if (engine::Rigidbody2D* rb = _rb.get()) {
        const engine::Vec2 up = transform().up().xy();
        // For an upright frog with force 20 to the right this is (0.25, 1) * 20 = (5, 20). The up
        // vector turns with the frog, so a tilt bends the jump.
        rb->AddForce((up + _jumpDirection) * _jumpForce, engine::ForceMode2D::Impulse);
        // Airborne from this moment: more presses and releases before the next physics step
        // (a burst of touches in one frame) must not stack further impulses or effects.
        _isJumping = true;
    }
    _jumpForce = kStartForce;
    SendFirstJumpEvt();

    if (JumpFxUnit* fx = _jumpFXUnit.get()) {
        fx->transform().setParent(nullptr, true);
        fx->Stop();
    }
    if (Game::audioMgr) {
        Game::audioMgr->stopEffect();
        Game::audioMgr->playEffectOnce(TAudio::jump);
    }
    if (SaveData* save = saveRecord()) {
        save->ChangeJumpTimes(1);
        // Asked at every jump until the guide is marked as ended.
        if (!save->GlobalSetting().isGuideEnd && Game::uiMgr) Game::uiMgr->closeLayer(TLayer::GuideLayer);
    }
}

void PlayerController::UpdateaAnimation() {
    engine::Animator* ani = _ani.get();
    if (!ani) return;
    ani->SetBool("IsGround", !_isJumping);
    ani->SetFloat("Velocity", _rb ? _rb->velocity().y : 0.0f);
    ani->SetFloat("HoldDuration", _holdDuration);
}

// Sent once in the life of this component. The flag is set even when there is no event manager, so
// the event is not made up for later.
void PlayerController::SendFirstJumpEvt() {
    if (_firstJump) return;
    _firstJump = true;
    if (Game::evnetMgr) Game::evnetMgr->sendEvent(EEvent::FirstJump);
}

// Resets the force alone; a running charge goes on from the start value.
void PlayerController::InitJumpForce() { _jumpForce = kStartForce; }

JumpFxUnit* PlayerController::jumpFXUnit() const { return _jumpFXUnit.get(); }

// During a charge jumpForce is the raw value and may exceed kMaxForce. Without a body the velocity
// reads as zero.
nlohmann::json PlayerController::snapshot() const {
    const engine::Vec3 p = transform().position();
    const engine::Vec2 v = _rb ? _rb->velocity() : engine::Vec2{};
    return {{"position", {p.x, p.y, p.z}},
            {"velocity", {v.x, v.y}},
            {"isJumping", _isJumping},
            {"isHold", _isHold},
            {"jumpForce", _jumpForce},
            {"holdDuration", _holdDuration}};
}

} // namespace hopspire
