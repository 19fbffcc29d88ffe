#pragma once
#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/Ref.h"
#include "platform/core/Vec.h"

namespace engine {
class Rigidbody2D;
} // namespace engine

namespace hopspire {

enum class MovablePlatformStartDir { Right = 0, Left = 1 };

// A ledge that shuttles sideways between its start and a point moveMaxField units towards
// startDir, turning at once at both ends, and carries whatever stands on it.
//
// A ledge far above or below both the frog and the camera's view is parked: its body sleeps
// where it is, it leaves the fixed-update list and counts the steps it lets go by. When the
// frog or the view comes near, it makes up those steps with the very arithmetic of a step (so
// it stands to the bit where it would have) and moves on as before. One parked ledge of the
// scene stays in the list and watches for all of them, by height; without a frog or a camera
// nothing is parked.
class MovablePlatform : public engine::Component {
public:
    // How close to the end of a leg counts as arrived.
    static constexpr float kArriveDistance = 0.01f;
    // Height from the frog, or beyond the edge of the view, within which a ledge always moves
    // for real; it parks only a little farther away, so it does not park and wake by turns.
    static constexpr float kReach = 40.0f;
    static constexpr float kParkMargin = 8.0f;

    MovablePlatformStartDir startDir = MovablePlatformStartDir::Right;
    float speed = 0;
    // A pause at the ends, as a level may set it; the ledge turns at once all the same (the
    // recorded climbs and the planner's routes rest on that), so nothing reads it.
    float waitTime = 0;
    float moveMaxField = 0;

    void start() override;
    void fixedUpdate(float dt) override;
    void onDisable() override;
    void onDestroy() override;
    void onCollisionEnter2D(const engine::Collision2D& collision) override;
    void onCollisionExit2D(const engine::Collision2D& collision) override;

    // A parked ledge answers as the moving one would: it makes up its steps first.
    engine::Vec3 direction() const;
    engine::Vec3 targetPos() const;
    bool parked() const { return _parked; }

    static void describe(engine::Fields<MovablePlatform>& f) {
        f("startDir", &MovablePlatform::startDir);
        f("speed", &MovablePlatform::speed);
        f("waitTime", &MovablePlatform::waitTime);
        f("moveMaxField", &MovablePlatform::moveMaxField);
    }

private:
    // One step's motion from `pos` (world): the next position, turning at the leg's end.
    engine::Vec2 _advance(engine::Vec2 pos, float dt);
    // Far from the frog and the view by more than `reach` (false when either is missing).
    bool _farFromPlay(float reach) const;
    void _park();
    // Makes up the steps let go by so far and wakes the body.
    void _unpark() const;

    engine::Vec3 _dir{1, 0, 0};
    engine::Vec3 _targetPos;
    engine::Ref<engine::Rigidbody2D> _rb;
    mutable bool _parked = false;
    // Fixed-update turns passed when it parked (its own turn that step counted as let go by).
    long long _parkedAt = 0;
    float _parkedY = 0;
};

} // namespace hopspire
