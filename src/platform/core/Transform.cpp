/*
 * Keeps a node's local pose and works out its world pose on demand, caching it until something
 * above or in the node changes. Setters for world values convert them to local ones through the
 * parent, and every local setter ends in markChanged, which drops the caches of the whole subtree
 * and tells the watches. Changes of parent or sibling order move the owning pointer between or
 * within the engine's sibling lists and raise the hierarchy version, while the render offset and
 * the layer have notices of their own.
 */
#include "platform/core/Transform.h"

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

namespace {
constexpr float DegToRad = std::numbers::pi_v<float> / 180.0f;

Vec2 rotate(Vec2 v, float degrees) {
    // Keeps unrotated values exact. Positive angles turn counterclockwise: (1, 0) by 90 degrees
    // becomes about (0, 1).
    if (degrees == 0) return v;
    float c = std::cos(degrees * DegToRad), s = std::sin(degrees * DegToRad);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}
} // namespace

// The cache is dropped before the watches are told, so one that asks for this position gets the
// new one. It descends even when the cache is already invalid, since every move must reach the
// watches below.
void Transform::markChanged() {
    hasChanged = true;
    worldValid_ = false;
    for (TransformWatch* w = watches_; w; w = w->nextWatch_) w->transformMoved();
    for (auto& c : owner_.children()) c->transform().markChanged();
}

// The link lives in the watch itself, so a watch can be in one list, once, and must be removed
// before it dies. The newest is told first.
void Transform::addWatch(TransformWatch& watch) {
    watch.nextWatch_ = watches_;
    watches_ = &watch;
}

void Transform::removeWatch(TransformWatch& watch) {
    // Walks the links rather than the watches, so the head needs no special case. An unknown watch
    // changes nothing.
    for (TransformWatch** w = &watches_; *w; w = &(*w)->nextWatch_)
        if (*w == &watch) {
            *w = watch.nextWatch_;
            watch.nextWatch_ = nullptr;
            return;
        }
}

void Transform::setRenderOffset(Vec3 offset) {
    if (offset == renderOffset_) return;
    // The cached world pose stays valid, as the offset takes no part in it.
    renderOffset_ = offset;
    tellDrawnMoved();
}

void Transform::tellDrawnMoved() {
    for (TransformWatch* w = watches_; w; w = w->nextWatch_) w->drawnMoved();
    for (auto& c : owner_.children()) c->transform().tellDrawnMoved();
}

// Children are not told, because a layer belongs to one object alone.
void Transform::tellLayerChanged() {
    for (TransformWatch* w = watches_; w; w = w->nextWatch_) w->layerChanged();
}

void Transform::setLocalPosition(Vec3 p) {
    localPosition_ = p;
    markChanged();
}

void Transform::setLocalRotation(float degrees) {
    localRotation_ = degrees;
    markChanged();
}

void Transform::setLocalScale(Vec3 s) {
    localScale_ = s;
    markChanged();
}

// Scales, rotates, then shifts: with origin (10, 0), scale 2 and rotation 90, local (1, 0) goes to
// (2, 0), (0, 2) and finally (10, 2).
Vec3 Transform::transformPoint(Vec3 local) const {
    Vec3 s = lossyScale();
    Vec2 p = rotate({local.x * s.x, local.y * s.y}, rotation());
    Vec3 origin = position();
    return {origin.x + p.x, origin.y + p.y, origin.z + local.z * s.z};
}

Vec3 Transform::inverseTransformPoint(Vec3 world) const {
    Vec3 origin = position();
    Vec3 s = lossyScale();
    Vec2 p = rotate({world.x - origin.x, world.y - origin.y}, -rotation());
    // An axis scaled to zero has no inverse, so its coordinate becomes 0.
    auto div = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
    return {div(p.x, s.x), div(p.y, s.y), div(world.z - origin.z, s.z)};
}

// Climbs only as far as the nearest ancestor with a valid cache and fills in the poses on the way
// back. Whatever changes a local value or the parent must therefore call markChanged.
const Transform::World& Transform::world() const {
    if (worldValid_) return world_;
    if (const Transform* p = parent()) {
        // The same arithmetic as the parent's transformPoint, so cached and fresh poses agree
        // to the bit.
        const World& pw = p->world();
        Vec2 q = rotate({localPosition_.x * pw.scale.x, localPosition_.y * pw.scale.y}, pw.rotation);
        world_.position = {pw.position.x + q.x, pw.position.y + q.y, pw.position.z + localPosition_.z * pw.scale.z};
        // Angles are added without wrapping: 300 under a parent at 90 reads as 390.
        world_.rotation = pw.rotation + localRotation_;
        world_.scale = {pw.scale.x * localScale_.x, pw.scale.y * localScale_.y, pw.scale.z * localScale_.z};
    } else {
        world_ = {localPosition_, localRotation_, localScale_};
    }
    worldValid_ = true;
    return world_;
}

Vec3 Transform::position() const { return world().position; }

void Transform::setPosition(Vec3 world) {
    Transform* p = parent();
    setLocalPosition(p ? p->inverseTransformPoint(world) : world);
}

float Transform::rotation() const { return world().rotation; }

void Transform::setRotation(float worldDegrees) {
    Transform* p = parent();
    // For 90 in the world under a parent at 30, the local angle is 60.
    setLocalRotation(p ? worldDegrees - p->rotation() : worldDegrees);
}

Vec3 Transform::lossyScale() const { return world().scale; }

Vec3 Transform::up() const {
    Vec2 u = rotate({0, 1}, rotation());
    return {u.x, u.y, 0};
}

Vec3 Transform::right() const {
    Vec2 r = rotate({1, 0}, rotation());
    return {r.x, r.y, 0};
}

Transform* Transform::parent() const {
    return owner_.parent() ? &owner_.parent()->transform() : nullptr;
}

void Transform::setParent(Transform* newParent, bool worldPositionStays) {
    SceneObject* target = newParent ? &newParent->object() : nullptr;
    // Also keeps the place among the siblings when the parent does not change.
    if (target == owner_.parent()) return;
    // Refuse cycles: an object cannot become its own descendant.
    for (SceneObject* a = target; a; a = a->parent())
        if (a == &owner_) return;

    // Read before the parent changes, since the world pose is worked out through it.
    Vec3 worldPos = position();
    float worldRot = rotation();
    Vec3 worldScale = lossyScale();

    auto& from = owner_.engine().siblingsOf(owner_);
    auto it = std::find_if(from.begin(), from.end(), [&](auto& p) { return p.get() == &owner_; });
    // Holds the object while it is in neither list; erasing the entry without this move would
    // destroy it.
    std::unique_ptr<SceneObject> self = std::move(*it);
    from.erase(it);
    owner_.parent_ = target;
    ++owner_.engine().hierarchyVersion_;
    markChanged(); // the cached world pose belonged to the old parent
    // The list is looked up again because the object now has its new parent.
    owner_.engine().siblingsOf(owner_).push_back(std::move(self));

    if (worldPositionStays) {
        // For example, world x 10 under an unrotated parent at x 4 with scale 2 becomes local x 3.
        // Without worldPositionStays the local values are kept and the object moves with its new
        // parent.
        setPosition(worldPos);
        setRotation(worldRot);
        Vec3 ps = target ? target->transform().lossyScale() : Vec3{1, 1, 1};
        // Unlike in inverseTransformPoint, a zero parent scale keeps the world value, so the
        // object's own scale is not lost.
        auto div = [](float a, float b) { return b != 0 ? a / b : a; };
        setLocalScale({div(worldScale.x, ps.x), div(worldScale.y, ps.y), div(worldScale.z, ps.z)});
    }
    markChanged();
    owner_.engine().syncActive(owner_, target ? target->activeInHierarchy() : true);
}

int Transform::childCount() const { return static_cast<int>(owner_.children().size()); }

// An index out of range, negative ones included, throws std::out_of_range.
Transform& Transform::child(int index) const { return owner_.children().at(index)->transform(); }

int Transform::siblingIndex() const {
    auto& sib = owner_.engine().siblingsOf(owner_);
    for (std::size_t i = 0; i < sib.size(); ++i)
        if (sib[i].get() == &owner_) return static_cast<int>(i);
    return 0;
}

void Transform::setSiblingIndex(int index) {
    auto& sib = owner_.engine().siblingsOf(owner_);
    int count = static_cast<int>(sib.size());
    // The object is in its own list, so count is at least 1 and the bounds are valid.
    index = std::clamp(index, 0, count - 1);
    int from = siblingIndex();
    if (from == index) return;
    std::unique_ptr<SceneObject> self = std::move(sib[from]);
    sib.erase(sib.begin() + from);
    // The index is the final place: moving A to 2 in A B C D first leaves B C D, then gives B C A
    // D.
    sib.insert(sib.begin() + index, std::move(self));
    ++owner_.engine().hierarchyVersion_;
}

void Transform::setAsLastSibling() { setSiblingIndex(static_cast<int>(owner_.engine().siblingsOf(owner_).size()) - 1); }

void Transform::setAsFirstSibling() { setSiblingIndex(0); }

} // namespace engine
