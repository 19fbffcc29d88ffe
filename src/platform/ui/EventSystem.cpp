/*
 * Turns touch phases into presses and clicks on controls. Each press or release raycasts through
 * the registered raycasters, takes the topmost hit and looks for a Selectable from there upward.
 * The press remembers its control in pressed_, and the release clicks only if it finds that same
 * control again. The pointer record is updated along the way for others to read.
 */
#include "platform/ui/EventSystem.h"

#include "platform/core/Engine.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/Selectable.h"

#include <algorithm>

namespace engine::ui {

EventSystem::EventSystem(Touchscreen* touch) {
    if (touch) touch->addListener(this);
}

void EventSystem::addRaycaster(GraphicRaycaster* r) {
    // Adding a raycaster twice keeps one entry, so its hits are not reported twice.
    if (std::find(raycasters_.begin(), raycasters_.end(), r) == raycasters_.end()) raycasters_.push_back(r);
}

void EventSystem::removeRaycaster(GraphicRaycaster* r) { std::erase(raycasters_, r); }

void EventSystem::raycastAll(const PointerEventData& eventData, std::vector<RaycastResult>& results) const {
    // Sorting a copy leaves raycasters_ in registration order, which breaks ties between equal
    // sorting orders.
    auto casters = raycasters_;
    // Higher sorting order is drawn later, so it is hit first; equal orders keep registration order.
    std::stable_sort(casters.begin(), casters.end(), [](const GraphicRaycaster* a, const GraphicRaycaster* b) {
        return a->sortingOrder() > b->sortingOrder();
    });
    for (auto* r : casters) r->raycast(eventData, results);
}

Selectable* EventSystem::controlAt(Vec2 position, RaycastResult& top) {
    PointerEventData probe;
    probe.position = position;
    std::vector<RaycastResult> hits;
    raycastAll(probe, hits);
    top = hits.empty() ? RaycastResult{} : hits.front();
    if (!top.object) return nullptr;
    // The topmost hit decides; a control below it is covered even if it is under the pointer.
    return top.object->getComponentInParent<Selectable>();
}

void EventSystem::pointerDown(Vec2 position) {
    pointer_.delta = position - pointer_.position;
    pointer_.position = position;
    pointer_.pressPosition = position;
    pointer_.pressed = true;
    RaycastResult top;
    Selectable* control = controlAt(position, top);
    pointer_.pointerCurrentRaycast = top;
    pointer_.pointerPressRaycast = top;
    // A control that is not interactable still covers what lies below it: the press then belongs
    // to nothing.
    if (control && !control->isInteractable()) control = nullptr;
    // A second press without a release between them lets go of the earlier control first.
    if (auto* old = pressed_.get(); old && old != control) old->setPressed(false);
    pressed_ = control;
    pointer_.pointerPress = control ? &control->object() : nullptr;
    if (control) control->setPressed(true);
}

void EventSystem::pointerMove(Vec2 position) {
    // Moving does not touch pressed_, so a finger may slide off the control and back and still
    // click.
    pointer_.delta = position - pointer_.position;
    pointer_.position = position;
}

void EventSystem::pointerUp(Vec2 position) {
    pointer_.delta = position - pointer_.position;
    pointer_.position = position;
    pointer_.pressed = false;
    RaycastResult top;
    Selectable* over = controlAt(position, top);
    pointer_.pointerCurrentRaycast = top;
    Selectable* pressed = pressed_.get();
    // The press is cleared before any click handler runs, so a handler that feeds the pointer
    // again starts without a stale press.
    pressed_ = nullptr;
    pointer_.pointerPress = nullptr;
    if (!pressed) return;
    pressed->setPressed(false);
    // Interactability is tested again because it may have changed since the press.
    if (over == pressed && pressed->isInteractable()) {
        ++pointer_.clickCount;
        pressed->onPointerClick();
    }
}

void EventSystem::onTouch(const Touchscreen::Event& event) {
    switch (event.phase) {
    case Touchscreen::Phase::Began: pointerDown(event.position); break;
    case Touchscreen::Phase::Moved: pointerMove(event.position); break;
    case Touchscreen::Phase::Ended: pointerUp(event.position); break;
    }
}

EventSystem* currentEventSystem() { return Engine::exists() ? Engine::current().system<EventSystem>() : nullptr; }

} // namespace engine::ui
