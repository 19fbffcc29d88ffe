#pragma once
#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/TransformWatch.h"
#include "platform/core/Vec.h"
#include "platform/physics/Bounds2D.h"
#include "platform/physics/ColliderShape.h"
#include "platform/core/WatchedField.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string_view>
#include <vector>

class b2Body;
class b2Fixture;

namespace engine {

class Physics2D;
class Rigidbody2D;

// Base of the 2D colliders. A collider joins the nearest Rigidbody2D on its object or an
// ancestor; without one it is static. Fields may be changed at run time: the change reaches
// the simulation before the next physics step.
//
// Trigger and contact callbacks go to every component of the collider's object (and of its
// rigidbody's object when that is another one), enabled or not, as long as the object is
// active: a disabled behaviour may want to switch itself on when something arrives.
class Collider2D : public Component, private TransformWatch {
public:
    Collider2D() : shapeSource_{&offset.get().x, &offset.get().y} {}
    ~Collider2D() override;

    WatchedField<bool, Collider2D> isTrigger{this, false};
    WatchedField<float, Collider2D> friction{this, 0.4f};
    WatchedField<float, Collider2D> bounciness{this, 0.0f};
    WatchedField<Vec2, Collider2D> offset{this, {}};

    // The body this collider moves with, or null for a static collider.
    Rigidbody2D* attachedRigidbody() const { return rigidbody_; }
    // World-space box around the collider; empty (at the object's position) when not simulated.
    Bounds2D bounds() const;
    // Any current contact with a collider on one of these layers, as of the last physics step.
    // Only solid contacts count, unless this collider is a trigger (then its overlaps count).
    bool IsTouchingLayers(unsigned layerMask = ~0u) const;
    bool IsTouching(const Collider2D& other) const;
    // Anything at all touches it, trigger overlaps included, as of the last physics step.
    bool touchingAnything() const { return !touching_.empty(); }
    // The component's fixed update is woken when this collider next gains a touch: what
    // waits for something to arrive may rest from the step until then.
    void wakeOnTouch(Component& waiter) { touchWaiter_ = &waiter; }
    bool compareTag(std::string_view tag) const;
    // Part of the simulation right now (enabled on an active object, with a physics system).
    bool simulated() const { return !fixtures_.empty(); }
    // The primitives its fixtures were built from, in the frame of its body; empty when not
    // simulated.
    const ShapeParts& builtShape() const { return built_; }

    void onEnable() override;
    void onDisable() override;

protected:
    // The primitives of this collider in the body frame.
    virtual void shapeParts(const ShapeFrame& frame, ShapeParts& out) const = 0;
    // Names the subclass's own 4-byte fields that make up the shape (besides `offset`); the
    // shape is rebuilt when one changes. A collider whose settings were assigned is checked
    // before the next step by a plain comparison of these words.
    void watchShape(std::initializer_list<const void*> fields) {
        shapeWords_ = 2;
        for (const void* f : fields)
            if (shapeWords_ < static_cast<int>(shapeSource_.size())) shapeSource_[shapeWords_++] = f;
    }

    template <class T>
    static void describeCommon(Fields<T>& f) {
        f("isTrigger", static_cast<WatchedField<bool, Collider2D> T::*>(&T::isTrigger));
        f("friction", static_cast<WatchedField<float, Collider2D> T::*>(&T::friction));
        f("bounciness", static_cast<WatchedField<float, Collider2D> T::*>(&T::bounciness));
        f("offset", static_cast<WatchedField<Vec2, Collider2D> T::*>(&T::offset));
    }

private:
    friend class Physics2D;
    friend class ContactBook;
    template <class, class>
    friend class WatchedField;
    struct Touch {
        Collider2D* other;
        bool trigger;
    };

    std::uint32_t shapeWord(int i) const {
        std::uint32_t w;
        std::memcpy(&w, shapeSource_[i], sizeof w);
        return w;
    }
    // Compared bit for bit: a NaN size is one shape, not a new one every step.
    bool shapeChanged() const {
        for (int i = 0; i < shapeWords_; ++i)
            if (shapeWord(i) != builtShape_[i]) return true;
        return false;
    }
    bool fieldsChanged() const {
        return isTrigger != builtTrigger_ || friction != builtFriction_ || bounciness != builtBounciness_ ||
               shapeChanged();
    }
    void rememberShape() {
        for (int i = 0; i < shapeWords_; ++i) builtShape_[i] = shapeWord(i);
    }

    // A setting was assigned, or the transform moved: the next sync looks at this collider.
    void settingChanged();
    void transformMoved() override;
    void layerChanged() override;

    // What the fixtures were built from; checked when the collider is looked at, so kept
    // beside the fields.
    bool builtTrigger_ = false;
    float builtFriction_ = 0, builtBounciness_ = 0;
    b2Body* body_ = nullptr;   // the body the fixtures live in
    bool ownsBody_ = false;    // a static body made just for this collider
    // That body is out of Box2D's list of bodies (idle), or in the physics system's list of
    // such bodies to look at after a step.
    bool bodyUnlisted_ = false;
    bool bodyWatched_ = false;
    int shapeWords_ = 2;
    std::array<const void*, 5> shapeSource_; // offset, then the subclass's fields
    std::array<std::uint32_t, 5> builtShape_{};
    // The collider's frame in its body when the fixtures were built: a collider carried along
    // with its body keeps it, and then its fixtures need not be worked out again.
    ShapeFrame builtFrame_{};
    Physics2D* physics_ = nullptr;
    std::uint64_t id_ = 0;
    // Order of joining the simulation: changed colliders are synced in it.
    std::uint64_t seq_ = 0;
    bool queued_ = false; // in the physics system's list of colliders to look at
    int listedLayer_ = -1; // the layer the physics system lists it under, -1 for none
    Rigidbody2D* rigidbody_ = nullptr;
    std::vector<b2Fixture*> fixtures_;
    ShapeParts built_;
    std::vector<Touch> touching_;
    Ref<Component> touchWaiter_;
};

} // namespace engine
