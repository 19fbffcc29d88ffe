/*
 * Computes where UI elements lie. Starting from the outermost canvas, or the bare screen if there
 * is none, spaceOf goes down the parent chain and place derives each child's space from its
 * parent's using anchors, pivot, offsets and the transform. Nothing is cached, so a changed field
 * counts at the next query.
 */
#include "platform/ui/RectTransform.h"

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Canvas.h"

#include <vector>

namespace engine::ui {

namespace {
Vec2 mul(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }

const Canvas* rootCanvasOf(const SceneObject& o) {
    // The search goes on to the top, so the outermost canvas wins over nested ones.
    const Canvas* found = nullptr;
    for (const SceneObject* p = &o; p; p = p->parent())
        if (auto* c = p->getComponent<Canvas>()) found = c;
    return found;
}

// The screen as a canvas of the default reference lays it out; for objects under no canvas.
UiSpace screenSpace(const Engine& engine) {
    float w = static_cast<float>(engine.screenWidth()), h = static_cast<float>(engine.screenHeight());
    float s = Canvas::scaleFactorFor({1080, 2400}, w, h);
    return {{0, h}, {s, -s}, {0, 0}, {w / s, h / s}};
}
} // namespace

// Offsets are the distances of the corners from their anchors. With position 10, size 100 and
// pivot 0.5 on one axis, they are -40 and 60.
Vec2 RectTransform::offsetMin() const { return anchoredPosition - mul(sizeDelta, pivot); }

Vec2 RectTransform::offsetMax() const { return anchoredPosition + mul(sizeDelta, Vec2{1 - pivot.x, 1 - pivot.y}); }

void RectTransform::setOffsetMin(Vec2 value) {
    // The opposite corner must be read before sizeDelta changes. Setting the minimum to 0 in that
    // example gives size 60 and position 30, and the maximum stays 60.
    Vec2 keepMax = offsetMax();
    sizeDelta = keepMax - value;
    anchoredPosition = value + mul(sizeDelta, pivot);
}

void RectTransform::setOffsetMax(Vec2 value) {
    Vec2 keepMin = offsetMin();
    sizeDelta = value - keepMin;
    anchoredPosition = keepMin + mul(sizeDelta, pivot);
}

void RectTransform::stretchToParent() {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    setOffsetMin({0, 0});
    setOffsetMax({0, 0});
}

UiSpace RectTransform::place(const UiSpace& parent, const RectTransform* layout, const Transform& transform) {
    // Objects without a rect transform cover their parent.
    static const RectTransform& stretch = *[] {
        static RectTransform r;
        r.anchorMin = {0, 0};
        r.anchorMax = {1, 1};
        r.sizeDelta = {0, 0};
        return &r;
    }();
    const RectTransform& rt = layout ? *layout : stretch;
    Vec2 aMin = parent.rectMin + mul(rt.anchorMin, parent.rectSize);
    Vec2 aMax = parent.rectMin + mul(rt.anchorMax, parent.rectSize);
    Vec2 span = aMax - aMin;
    // With a parent 1000 wide, anchors 0 and 1, sizeDelta -40 and pivot 0.5, the size is 960 and
    // the pivot lies at 500, leaving 20 on each side.
    Vec2 size = span + rt.sizeDelta;
    Vec3 lp = transform.localPosition();
    Vec2 pivotAt = aMin + mul(span, rt.pivot) + rt.anchoredPosition + Vec2{lp.x, lp.y};
    Vec3 ls = transform.localScale();

    UiSpace out;
    out.origin = parent.origin + mul(parent.scale, pivotAt);
    // Scale is passed on through the space and not multiplied into rectSize, so it enlarges the
    // children too.
    out.scale = mul(parent.scale, Vec2{ls.x, ls.y});
    out.rectSize = size;
    // The local origin is the pivot, so scaling grows the rectangle around that point.
    out.rectMin = -mul(rt.pivot, size);
    return out;
}

UiSpace spaceOf(const SceneObject& object) {
    const Canvas* canvas = rootCanvasOf(object);
    std::vector<const SceneObject*> chain;
    const SceneObject* top = canvas ? &canvas->object() : nullptr;
    // The canvas object itself is left out: rootSpace stands for it, so its own layout fields have
    // no effect.
    for (const SceneObject* p = &object; p && p != top; p = p->parent()) chain.push_back(p);
    UiSpace space = canvas ? canvas->rootSpace() : screenSpace(object.engine());
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        space = RectTransform::place(space, (*it)->getComponent<RectTransform>(), (*it)->transform());
    return space;
}

UiSpace RectTransform::space() const { return spaceOf(object()); }

RectF RectTransform::screenRect() const { return space().screenRect(); }

void RectTransform::describe(Fields<RectTransform>& f) {
    f("anchorMin", &RectTransform::anchorMin);
    f("anchorMax", &RectTransform::anchorMax);
    f("pivot", &RectTransform::pivot);
    f("anchoredPosition", &RectTransform::anchoredPosition);
    f("sizeDelta", &RectTransform::sizeDelta);
}

} // namespace engine::ui
