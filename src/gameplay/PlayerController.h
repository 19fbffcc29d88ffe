#pragma once
#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/Ref.h"
#include "platform/core/Vec.h"
#include "platform/render/ParticleSystem.h"

#include <nlohmann/json_fwd.hpp>

#include <memory>

namespace engine {
class Animator;
class CallbackContext;
class Rigidbody2D;
} // namespace engine

namespace hopspire {

class CharacterContainer;
class JumpFxUnit;
class PlayerInput;

// The frog's one control: press to charge, release to jump to the side of the screen the
// press began on. Also keeps the animation parameters, the charge effect, the flight
// trail, the near camera and the charge sounds in step with the charge.
class PlayerController : public engine::Component {
public:
    static constexpr float kStartForce = 5;
    static constexpr float kForceStep = 0.5f;
    static constexpr float kMinForce = 5;
    static constexpr float kMaxForce = 36;
    static constexpr float kSideShare = 0.25f;
    static constexpr float kAirborneVertical = 0.5f;
    static constexpr float kAirborneHorizontal = 0.1f;

    PlayerController();
    ~PlayerController() override;

    // A charge is in progress. Clearing it from outside (a layer opening) drops the charge
    // without a jump and tidies up after it: the force goes back to the start, the charge
    // sound stops and the charge effect fades out and returns to the pool.
    bool IsHold() const { return _isHold; }
    void setIsHold(bool hold);
    // What the layer manager calls on the frog's object when a layer opens.
    static void dropCharge(engine::SceneObject& frog);

    // The flight trail; set on the frog's template.
    engine::Ref<engine::ParticleSystem> tuoweiFX;

    static void describe(engine::Fields<PlayerController>& f);

    void awake() override;
    void start() override;
    void onEnable() override;
    void onDisable() override;
    void fixedUpdate(float dt) override;

    void StartJump(const engine::CallbackContext& context);
    void EndJump(const engine::CallbackContext& context);
    void ReadInputData();
    void UpdateaAnimation();
    void SendFirstJumpEvt();
    void InitJumpForce();

    float jumpForce() const { return _jumpForce; }
    bool isJumping() const { return _isJumping; }
    float holdDuration() const { return _holdDuration; }
    engine::Vec2 jumpDirection() const { return _jumpDirection; }
    engine::Vec2 touchPosition() const { return _touchPosition; }
    bool firstJumpSent() const { return _firstJump; }
    float trailEmission() const { return _tuoweiEmmision; }
    JumpFxUnit* jumpFXUnit() const;
    PlayerInput* playerInput() const { return _playerInput.get(); }

    // {position, velocity, isJumping, isHold, jumpForce, holdDuration}
    nlohmann::json snapshot() const;

private:
    class PressWatch;

    void _cancelCharge();
    bool _pointerOverUI() const;
    void _watchPresses(bool on);
    void _setNearCam(bool on) const;
    // Stands on (or touches) a moving ledge, which carries it.
    bool _onMovingLedge() const;

    bool _isHold = false;
    float _tuoweiEmmision = 0;
    engine::ParticleSystem::EmissionModule _emissionModule;
    engine::Ref<engine::Rigidbody2D> _rb;
    engine::Ref<engine::Animator> _ani;
    std::unique_ptr<PlayerInput> _playerInput;
    engine::Ref<CharacterContainer> _container;
    engine::Ref<JumpFxUnit> _jumpFXUnit;
    engine::Vec2 _touchPosition{};
    engine::Vec2 _jumpDirection{};
    float _jumpForce = kStartForce;
    bool _isJumping = false;
    float _holdDuration = 0;
    bool _firstJump = false;
    // Disabling the input cancels a press in progress; that must not launch the frog.
    bool _disabling = false;
    // Whether the latest touch landed on the UI, taken as it lands: a tap can press and
    // release within one frame, and its click may close the layer under the finger before
    // the jump action hears of the press.
    std::unique_ptr<PressWatch> _pressWatch;
    bool _pressOnUI = false;
};

} // namespace hopspire
