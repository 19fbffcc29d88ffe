#pragma once
#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/TransformWatch.h"
#include "platform/core/Vec.h"
#include "platform/core/WatchedField.h"

#include <cstdint>
#include <optional>

class b2Body;

namespace engine {

class Physics2D;

enum class RigidbodyType2D { Dynamic = 0, Kinematic = 1, Static = 2 };
enum class ForceMode2D { Force = 0, Impulse = 1 };

// A simulated body. Colliders on this object and on descendants without a nearer body form
// its shape. Settings may be changed at run time; they reach Box2D before the next step.
// Moving the transform by code teleports the body (and everything parented under a moved
// transform follows it); otherwise the simulation writes its pose back after each step.
class Rigidbody2D : public Component, private TransformWatch {
public:
    ~Rigidbody2D() override;

    WatchedField<RigidbodyType2D, Rigidbody2D> bodyType{this, RigidbodyType2D::Dynamic};
    WatchedField<float, Rigidbody2D> mass{this, 1};
    WatchedField<float, Rigidbody2D> gravityScale{this, 1};
    WatchedField<bool, Rigidbody2D> freezeRotation{this, false};
    WatchedField<float, Rigidbody2D> linearDrag{this, 0};
    WatchedField<float, Rigidbody2D> angularDrag{this, 0.05f};
    // Draw the body between its last two steps (Transform::renderOffset).
    WatchedField<bool, Rigidbody2D> interpolate{this, false};

    static void describe(Fields<Rigidbody2D>& f) {
        f("bodyType", &Rigidbody2D::bodyType);
        f("mass", &Rigidbody2D::mass);
        f("gravityScale", &Rigidbody2D::gravityScale);
        f("freezeRotation", &Rigidbody2D::freezeRotation);
        f("linearDrag", &Rigidbody2D::linearDrag);
        f("angularDrag", &Rigidbody2D::angularDrag);
        f("interpolate", &Rigidbody2D::interpolate);
    }

    // World units per second. A body at rest on a support reads exactly 0.
    Vec2 velocity() const;
    void setVelocity(Vec2 v);
    // Degrees per second, counter-clockwise.
    float angularVelocity() const;
    void setAngularVelocity(float degreesPerSecond);
    void AddForce(Vec2 force, ForceMode2D mode = ForceMode2D::Force);
    // Moves the body to `position` during the next step, sweeping through what lies between
    // (contacts see the motion), and leaves its velocity as it was.
    void MovePosition(Vec2 position);
    Vec2 position() const;
    float rotation() const; // degrees
    bool isAwake() const;
    void wakeUp();
    // Box2D leaves a sleeping body out of its steps until something wakes it: a move of its
    // transform, a body that starts touching it, wakeUp.
    void sleep();
    bool simulated() const { return body_ != nullptr; }

    void onEnable() override;
    void onDisable() override;

private:
    friend class Physics2D;
    template <class, class>
    friend class WatchedField;
    struct Pose {
        Vec2 position{};
        float angle = 0;
    };
    struct Applied {
        RigidbodyType2D bodyType;
        float mass, gravityScale, linearDrag, angularDrag;
        bool freezeRotation;
        bool operator==(const Applied&) const = default;
    };

    // A setting was assigned, or the transform moved: the next sync looks at this body.
    void settingChanged();
    void transformMoved() override;

    Physics2D* physics_ = nullptr;
    b2Body* body_ = nullptr;
    // Order of joining the simulation: changed bodies are synced in it.
    std::uint64_t seq_ = 0;
    bool queued_ = false; // in the physics system's list of bodies to look at
    bool forced_ = false; // in its list of bodies pushed by a force this step
    Vec2 force_{};        // the forces applied since the last step, summed
    Applied applied_{};
    std::optional<Vec2> moveTarget_;
    Vec2 pendingVelocity_{};
    float pendingAngular_ = 0;
    Pose prevPose_, currPose_;
    bool offsetWritten_ = false;
    // Asleep with nothing to do (see Physics2D::Impl::active): out of the step's lists and of
    // Box2D's list of bodies.
    bool resting_ = false;
};

} // namespace engine
