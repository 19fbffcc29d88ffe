#pragma once
#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/Vec.h"

namespace hopspire {

enum class MovablePlatformStartDir { Right = 0, Left = 1 };

// A ledge that shuttles sideways between its start and a point moveMaxField units towards
// startDir, turning at once at both ends, and carries whatever stands on it.
class MovablePlatform : public engine::Component {
public:
    // How close to the end of a leg counts as arrived.
    static constexpr float kArriveDistance = 0.01f;

    MovablePlatformStartDir startDir = MovablePlatformStartDir::Right;
    float speed = 0;
    // Kept counting down and refilled, but the motion does not pause for it.
    float waitTime = 0;
    float moveMaxField = 0;

    void start() override;
    void fixedUpdate(float dt) override;
    void update(float dt) override;
    void onCollisionEnter2D(const engine::Collision2D& collision) override;
    void onCollisionExit2D(const engine::Collision2D& collision) override;

    engine::Vec3 direction() const { return _dir; }
    engine::Vec3 targetPos() const { return _targetPos; }

    static void describe(engine::Fields<MovablePlatform>& f) {
        f("startDir", &MovablePlatform::startDir);
        f("speed", &MovablePlatform::speed);
        f("waitTime", &MovablePlatform::waitTime);
        f("moveMaxField", &MovablePlatform::moveMaxField);
    }

private:
    engine::Vec3 _dir{1, 0, 0};
    engine::Vec3 _targetPos;
};

} // namespace hopspire
