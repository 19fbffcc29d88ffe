/*
 * Flips an on/off state and shows it through the alpha of a second graphic, while the tint of the
 * control itself stays with Selectable. Clicks go through setIsOn, the path that notifies
 * listeners.
 */
#include "platform/ui/Toggle.h"

namespace engine::ui {

void Toggle::setIsOn(bool on) {
    if (on == isOn_) return;
    // State and checkmark change before the listeners run, so a listener that reads isOn() sees
    // the new value, and one that sets the same value again returns at once.
    isOn_ = on;
    applyGraphic();
    onValueChanged_.invoke(on);
}

void Toggle::setIsOnWithoutNotify(bool on) {
    isOn_ = on;
    applyGraphic();
}

void Toggle::onPointerClick() {
    if (!isInteractable()) return;
    setIsOn(!isOn_);
}

void Toggle::awake() {
    Selectable::awake();
    applyGraphic();
}

void Toggle::applyGraphic() {
    // Only the alpha is written; the colour part of the tint is kept.
    if (Graphic* g = graphic.get()) g->stateTint.a = isOn_ ? 1.0f : 0.0f;
}

void Toggle::describe(Fields<Toggle>& f) {
    f("isOn", &Toggle::isOn_);
    f("interactable", static_cast<decltype(Toggle::interactable_) Toggle::*>(&Toggle::interactable_));
    f("targetGraphic", static_cast<decltype(Toggle::targetGraphic) Toggle::*>(&Toggle::targetGraphic));
    f("graphic", &Toggle::graphic);
    f("normalColor", static_cast<decltype(Toggle::normalColor) Toggle::*>(&Toggle::normalColor));
    f("pressedColor", static_cast<decltype(Toggle::pressedColor) Toggle::*>(&Toggle::pressedColor));
    f("disabledColor", static_cast<decltype(Toggle::disabledColor) Toggle::*>(&Toggle::disabledColor));
}

} // namespace engine::ui
