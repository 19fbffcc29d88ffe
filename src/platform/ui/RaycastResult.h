#pragma once
#include "platform/core/Vec.h"

namespace engine {
class SceneObject;
}

namespace engine::ui {

class Graphic;
class GraphicRaycaster;

// One graphic under the pointer. Results are ordered topmost first.
struct RaycastResult {
    SceneObject* object = nullptr;
    Graphic* graphic = nullptr;
    GraphicRaycaster* module = nullptr;
    int sortingOrder = 0; // of the canvas
    int depth = 0;        // drawing index within the canvas; higher is drawn later
    Vec2 screenPosition{};

    bool isValid() const { return object != nullptr; }
};

} // namespace engine::ui
