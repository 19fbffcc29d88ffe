/*
 * Collects the graphics under the pointer by walking the canvas in drawing order and reversing the
 * hits it adds. It registers with the event system while enabled, and the destructor removes it
 * again in case it is still listed.
 */
#include "platform/ui/GraphicRaycaster.h"

#include "platform/core/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"

#include <algorithm>

namespace engine::ui {

Canvas* GraphicRaycaster::canvas() const { return object().getComponentInParent<Canvas>(); }

int GraphicRaycaster::sortingOrder() const {
    const Canvas* c = canvas();
    return c ? c->sortingOrder : 0;
}

void GraphicRaycaster::raycast(const PointerEventData& eventData, std::vector<RaycastResult>& results) const {
    const Canvas* c = canvas();
    if (!c || !isActiveAndEnabled()) return;
    // The list may already hold hits of other raycasters; only those from this index on are
    // reversed.
    const std::size_t first = results.size();
    int depth = 0;
    c->forEachDrawn([&](Graphic& g, const UiSpace& space) {
        // Depth counts graphics that are not hit too. If the first and third drawn are hit, the
        // results hold depths 2, then 0.
        const int d = depth++;
        if (!g.raycastTarget) return;
        if (!space.screenRect().contains(eventData.position)) return;
        RaycastResult r;
        r.object = &g.object();
        r.graphic = &g;
        r.module = const_cast<GraphicRaycaster*>(this);
        r.sortingOrder = c->sortingOrder;
        r.depth = d;
        r.screenPosition = eventData.position;
        results.push_back(r);
    });
    // Drawn later means on top.
    std::reverse(results.begin() + static_cast<std::ptrdiff_t>(first), results.end());
}

GraphicRaycaster::~GraphicRaycaster() {
    if (auto* es = engine().system<EventSystem>()) es->removeRaycaster(this);
}

void GraphicRaycaster::onEnable() {
    if (auto* es = engine().system<EventSystem>()) es->addRaycaster(this);
}

void GraphicRaycaster::onDisable() {
    if (auto* es = engine().system<EventSystem>()) es->removeRaycaster(this);
}

} // namespace engine::ui
