#pragma once
#include "gameplay/Lift.h"
#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/Ref.h"

namespace engine {
class Collider2D;
class Rigidbody2D;
class SceneObject;
} // namespace engine

namespace hopspire {

// The area around the lift shaft: entering it switches to the right-hand camera, closes the
// wall and makes the lift usable; leaving it ends any ride and switches everything off.
// A frog that leaves through the top, standing on the cabin, would drop straight back in
// once the cabin is switched off; it is carried instead onto the landing beyond the wall,
// and gets its input back once it stands there.
class LiftTrigger : public engine::Component {
public:
    static constexpr float kCarrySpeed = 4;

    engine::Ref<Lift> lift;
    engine::Ref<engine::SceneObject> hideWall;

    void awake() override;
    void onDestroy() override;
    void onDisable() override;
    void onTriggerEnter2D(engine::Collider2D& other) override;
    void onTriggerExit2D(engine::Collider2D& other) override;
    void fixedUpdate(float dt) override;

    // The frog is on its way from the cabin to the landing.
    bool carrying() const { return static_cast<bool>(_carried); }

    static void describe(engine::Fields<LiftTrigger>& f) {
        f("lift", &LiftTrigger::lift);
        f("hideWall", &LiftTrigger::hideWall);
    }

private:
    void _setLiftCollider(bool on);
    // Starts the carry when there is a landing beyond the wall at the frog's feet.
    bool _carryToLanding(engine::SceneObject& frog, engine::Collider2D& frogBox);
    void _endCarry();

    engine::Ref<engine::Rigidbody2D> _carried;
    float _carryX = 0, _carryY = 0, _carriedGravity = 1;
};

} // namespace hopspire
