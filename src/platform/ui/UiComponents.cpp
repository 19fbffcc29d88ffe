/*
 * Registers the concrete UI components by name and finds the screen centre of an object's
 * rectangle.
 */
#include "platform/ui/UiComponents.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

namespace engine::ui {

// Selectable gets no entry: it is abstract, so it is only created as one of its controls.
void registerUiComponents(ComponentRegistry& registry) {
    registry.add<Canvas>("Canvas");
    registry.add<RectTransform>("RectTransform");
    registry.add<Text>("Text");
    registry.add<Image>("Image");
    registry.add<Button>("Button");
    registry.add<Toggle>("Toggle");
    registry.add<GraphicRaycaster>("GraphicRaycaster");
}

std::optional<Vec2> screenCenterOf(const SceneObject& object) {
    auto* rt = object.getComponent<RectTransform>();
    if (!rt) return std::nullopt;
    // A rectangle at (100, 50) that is 200 wide and 40 high gives (200, 70), in pixels from the
    // top-left.
    return rt->screenRect().center();
}

} // namespace engine::ui
