#pragma once
#include "platform/core/Component.h"
#include "platform/ui/PointerEventData.h"
#include "platform/ui/RaycastResult.h"

#include <vector>

namespace engine::ui {

class Canvas;

// Finds the graphics of its canvas under the pointer. Hits are active, enabled graphics
// marked as raycast targets whose rectangle holds the position; they are appended to
// `results` topmost first (what is drawn later is hit first: later siblings before
// earlier ones, children before their parents).
class GraphicRaycaster : public Component {
public:
    void raycast(const PointerEventData& eventData, std::vector<RaycastResult>& results) const;
    // The canvas this raycaster belongs to (on its object or above it).
    Canvas* canvas() const;
    int sortingOrder() const;

    ~GraphicRaycaster() override;
    void onEnable() override;
    void onDisable() override;
};

} // namespace engine::ui
