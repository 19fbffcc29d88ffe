#pragma once
#include "platform/core/EngineSystem.h"
#include "platform/input/Touchscreen.h"
#include "platform/ui/PointerEventData.h"
#include "platform/ui/RaycastResult.h"

#include <vector>

namespace engine::ui {

class GraphicRaycaster;
class Selectable;

// Routes the primary touch to the UI: a press over a control presses it, a release over
// the same control clicks it (a button runs its listeners, a toggle flips); a release
// anywhere else only lets go. The control is the first Selectable on the topmost hit
// object or above it. Add it after the touch screen; it listens for as long as both
// live (the engine keeps its systems to the end).
class EventSystem : public EngineSystem, private Touchscreen::Listener {
public:
    explicit EventSystem(Touchscreen* touch = nullptr);

    // Every enabled raycaster's hits, higher canvas sortingOrder first, each topmost first.
    void raycastAll(const PointerEventData& eventData, std::vector<RaycastResult>& results) const;
    // The pointer as this system last saw it.
    const PointerEventData& pointer() const { return pointer_; }

    // Touch handling, also for callers that feed the pointer themselves.
    void pointerDown(Vec2 position);
    void pointerMove(Vec2 position);
    void pointerUp(Vec2 position);

    void addRaycaster(GraphicRaycaster* r);
    void removeRaycaster(GraphicRaycaster* r);

private:
    void onTouch(const Touchscreen::Event& event) override;
    Selectable* controlAt(Vec2 position, RaycastResult& top);

    std::vector<GraphicRaycaster*> raycasters_;
    PointerEventData pointer_;
    Ref<Selectable> pressed_;
};

// The event system of the current engine, or null.
EventSystem* currentEventSystem();

} // namespace engine::ui
