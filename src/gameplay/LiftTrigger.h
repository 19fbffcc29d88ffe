#pragma once
#include "gameplay/Lift.h"
#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/Ref.h"
#include "platform/physics/Bounds2D.h"

#include <optional>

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
// and gets its input back once it stands there. From the moment a ride is paid for the save
// record holds that landing as the frog's resting place: the ride was paid for with a video,
// and a game quit or killed in the second before the start or on the way up comes back where
// the ride ends, not at the foot of the lift with the offer up again. A frog that leaves the
// area before the ride starts gets its own resting place back.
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
    // Where the frog's centre is set down beyond the wall, and the solid top there, for feet
    // at `feetY`: a top at most a step below the feet, not above them.
    struct Landing {
        float x, top;
    };
    std::optional<Landing> _landingBeyondTheWall(const engine::SceneObject& frog, const engine::Bounds2D& f,
                                                 float feetY) const;
    // Starts the carry when there is a landing beyond the wall at the frog's feet.
    bool _carryToLanding(engine::SceneObject& frog, engine::Collider2D& frogBox);
    void _endCarry();
    // Records the landing the ride paid for ends on as the frog's resting place, and saves.
    void _keepTheRide(engine::SceneObject& frog);
    // Puts back the resting places the kept ride replaced, and saves.
    void _giveBackTheRide();

    engine::Ref<engine::Rigidbody2D> _carried;
    float _carryX = 0, _carryY = 0, _carriedGravity = 1;
    // The ride paid for has been looked at, and its landing written to the save record.
    bool _rideKept = false;
    // What the record held before the landing was written there.
    struct Before {
        engine::Vec3 frogPos, restPos;
    };
    std::optional<Before> _before;
};

} // namespace hopspire
