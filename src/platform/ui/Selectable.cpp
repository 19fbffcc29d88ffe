/*
 * Keeps the interactable and pressed flags of a control and repaints its tint after each change to
 * them.
 */
#include "platform/ui/Selectable.h"

#include "platform/core/SceneObject.h"

namespace engine::ui {

void Selectable::setInteractable(bool on) {
    interactable_ = on;
    // Cleared so the control does not come back looking pressed when it is made interactable
    // again.
    if (!on) pressed_ = false;
    applyLook();
}

bool Selectable::isInteractable() const { return interactable_ && isActiveAndEnabled(); }

void Selectable::setPressed(bool on) {
    pressed_ = on && isInteractable();
    applyLook();
}

void Selectable::awake() {
    if (!targetGraphic) targetGraphic = object().getComponent<Graphic>();
    applyLook();
}

void Selectable::onEnable() { applyLook(); }

void Selectable::onDisable() {
    pressed_ = false;
    applyLook();
}

void Selectable::applyLook() {
    Graphic* g = targetGraphic.get();
    if (!g) return;
    // Disabled wins over pressed. The test is on the flag alone, so a component that is merely
    // switched off shows normalColor.
    g->stateTint = !interactable_ ? disabledColor : pressed_ ? pressedColor : normalColor;
}

} // namespace engine::ui
