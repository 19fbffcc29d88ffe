#pragma once
#include "platform/core/Vec.h"

#include <optional>

namespace engine {
class ComponentRegistry;
class SceneObject;
} // namespace engine

namespace engine::ui {

// Canvas, RectTransform, Text, Image, Button, Toggle, GraphicRaycaster, under those names.
void registerUiComponents(ComponentRegistry& registry);

// Screen-pixel centre of the object's rectangle; nothing when it has no RectTransform.
std::optional<Vec2> screenCenterOf(const SceneObject& object);

} // namespace engine::ui
