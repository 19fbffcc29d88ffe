/*
 * Assembles interface objects from nested helpers: rect places an object under a parent, panel
 * adds an image to it, and backdrop and button build on panel. Start with canvas, since the other
 * builders need a parent object. New objects are created through the engine and returned by
 * reference, so callers can attach behaviour.
 */
#include "platform/services/OverlayBuilder.h"

#include "platform/core/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace engine::overlay {

namespace {
SceneObject& rect(SceneObject& parent, const std::string& name, Vec2 centre, Vec2 size) {
    auto& o = parent.engine().createObject(name, &parent);
    // Copied from the parent, so parts built under a canvas share its layer.
    o.layer = parent.layer;
    auto& rt = o.addComponent<ui::RectTransform>();
    rt.anchoredPosition = centre;
    rt.sizeDelta = size;
    return o;
}
} // namespace

SceneObject& canvas(Engine& engine, const std::string& name, int sortingOrder) {
    auto& o = engine.createObject(name);
    // A negative index means no layer has that name; layer 0 is used then.
    o.layer = engine.layers().nameToLayer("UI") >= 0 ? engine.layers().nameToLayer("UI") : 0;
    o.addComponent<ui::RectTransform>();
    o.addComponent<ui::Canvas>().sortingOrder = sortingOrder;
    o.addComponent<ui::GraphicRaycaster>();
    return o;
}

SceneObject& panel(SceneObject& parent, const std::string& name, Vec2 centre, Vec2 size, Color color) {
    auto& o = rect(parent, name, centre, size);
    o.addComponent<ui::Image>().color = color;
    return o;
}

SceneObject& backdrop(SceneObject& parent, const std::string& name, Color color) {
    // Centre and size stay at zero because stretchToParent sets the extent.
    auto& o = panel(parent, name, {}, {}, color);
    o.getComponent<ui::RectTransform>()->stretchToParent();
    return o;
}

SceneObject& label(SceneObject& parent, const std::string& name, const std::string& text, Vec2 centre, Vec2 size,
                   int fontSize, Color color) {
    auto& o = rect(parent, name, centre, size);
    auto& t = o.addComponent<ui::Text>();
    t.text = text;
    t.fontSize = fontSize;
    t.color = color;
    t.alignment = TextAnchor::MiddleCenter;
    return o;
}

ui::Button& button(SceneObject& parent, const std::string& name, const std::string& text, Vec2 centre, Vec2 size,
                   Color color, int fontSize, Color textColor) {
    auto& o = panel(parent, name, centre, size, color);
    // The button sits on the same object as the panel's image; its label is a child stretched over
    // it, which replaces the fixed size passed in.
    auto& b = o.addComponent<ui::Button>();
    auto& l = label(o, "label", text, {}, size, fontSize, textColor);
    l.getComponent<ui::RectTransform>()->stretchToParent();
    return b;
}

// Does nothing for a null object or one without a Text, so callers needn't check first.
void setText(SceneObject* labelObject, const std::string& text) {
    if (!labelObject) return;
    if (auto* t = labelObject->getComponent<ui::Text>()) t->text = text;
}

} // namespace engine::overlay
