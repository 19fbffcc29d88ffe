/*
 * Maps design units to the screen, walks the object tree in drawing order and hands each visible
 * graphic to a visitor. Drawing and raycasting share that walk, so what is hit matches what is
 * drawn. Enabling registers the canvas as a screen pass; disabling, destroying or destructing
 * takes it out again.
 */
#include "platform/ui/Canvas.h"

#include "platform/core/ComponentCast.h"
#include "platform/core/Engine.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>

namespace engine::ui {

float Canvas::scaleFactorFor(Vec2 reference, float screenWidth, float screenHeight) {
    // A zero or negative size gives 1, which also keeps rootSpace from dividing by zero.
    if (reference.x <= 0 || reference.y <= 0 || screenWidth <= 0 || screenHeight <= 0) return 1;
    return std::min(screenWidth / reference.x, screenHeight / reference.y);
}

float Canvas::scaleFactor() const {
    return scaleFactorFor(referenceResolution, static_cast<float>(engine().screenWidth()),
                          static_cast<float>(engine().screenHeight()));
}

UiSpace Canvas::rootSpace() const {
    float w = static_cast<float>(engine().screenWidth()), h = static_cast<float>(engine().screenHeight());
    float s = scaleFactor();
    // The negative y scale makes layout y run upward from the bottom edge. On a 1080 x 1920 screen
    // with the default reference, s is 0.8 and the root rectangle 1350 x 2400 units.
    return {{0, h}, {s, -s}, {0, 0}, {w / s, h / s}};
}

bool Canvas::isRootCanvas() const {
    for (const SceneObject* p = object().parent(); p; p = p->parent())
        if (p->getComponent<Canvas>()) return false;
    return true;
}

namespace {
void visitTree(const SceneObject& o, const UiSpace& space,
               const std::function<void(Graphic&, const UiSpace&)>& visit) {
    if (!o.activeInHierarchy()) return;
    // An object's own graphics come before its children, so children cover their parents.
    for (auto& c : o.components())
        if (auto* g = componentCast<Graphic>(c.get()); g && g->enabled() && !g->object().destroyRequested())
            visit(*g, space);
    for (auto& child : o.children()) {
        if (!child->activeInHierarchy()) continue;
        visitTree(*child, RectTransform::place(space, child->getComponent<RectTransform>(), child->transform()),
                  visit);
    }
}
} // namespace

void Canvas::forEachDrawn(const std::function<void(Graphic&, const UiSpace&)>& visit) const {
    if (!isActiveAndEnabled()) return;
    // A nested canvas is laid out as a rectangle of the outer one, so start from its own space.
    visitTree(object(), isRootCanvas() ? rootSpace() : spaceOf(object()), visit);
}

void Canvas::drawScreen(Renderer& renderer) {
    // A nested canvas is already reached by the outer one's walk; drawing here would repeat it.
    if (!isRootCanvas()) return;
    forEachDrawn([&renderer](Graphic& g, const UiSpace& space) { g.draw(renderer, space); });
}

void Canvas::onEnable() {
    if (auto* ctx = engine().system<RenderContext>()) {
        ctx->addPass(this);
        registeredWith_ = ctx;
    }
}

void Canvas::unregister() {
    if (registeredWith_) registeredWith_->removePass(this);
    // Cleared so that a second call, such as the destructor's after onDestroy, does nothing.
    registeredWith_ = nullptr;
}

void Canvas::onDisable() { unregister(); }

void Canvas::onDestroy() { unregister(); }

void Canvas::describe(Fields<Canvas>& f) {
    f("referenceResolution", &Canvas::referenceResolution);
    f("sortingOrder", &Canvas::sortingOrder);
}

} // namespace engine::ui
