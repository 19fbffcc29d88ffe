#pragma once
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Vec.h"
#include "platform/ui/RaycastResult.h"

namespace engine::ui {

// What the UI knows about the pointer: where it is, where it went down, and which
// control (if any) that press landed on. Positions are screen pixels, origin top-left.
struct PointerEventData {
    Vec2 position{};
    Vec2 pressPosition{};
    Vec2 delta{};
    bool pressed = false;
    // The control the current press went down on; cleared on release.
    Ref<SceneObject> pointerPress;
    // The topmost hit of the last press or release.
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;
    int clickCount = 0;
};

} // namespace engine::ui
