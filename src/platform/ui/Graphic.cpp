/*
 * Gives graphics their on-screen rectangle and lets animation drive the colour channels and the
 * enabled state by property name.
 */
#include "platform/ui/Graphic.h"

#include "platform/core/SceneObject.h"
#include "platform/ui/RectTransform.h"

namespace engine::ui {

RectF Graphic::screenRect() const { return spaceOf(object()).screenRect(); }

// Returns false for an unknown name; for "enabled", any nonzero value counts as on.
bool Graphic::setAnimatedFloat(std::string_view property, float value) {
    if (property == "color.r") color.r = value;
    else if (property == "color.g") color.g = value;
    else if (property == "color.b") color.b = value;
    else if (property == "color.a") color.a = value;
    else if (property == "enabled") setEnabled(value != 0);
    else return false;
    return true;
}

} // namespace engine::ui
