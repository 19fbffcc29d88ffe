#pragma once
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Vec.h"
#include "platform/ui/Graphic.h"

namespace engine::ui {

// Base of the controls the pointer clicks (Button, Toggle). Its look is a tint on the
// target graphic (by default the first graphic on the same object): normal, pressed while
// the pointer holds it, disabled when not interactable.
class Selectable : public Component {
public:
    Ref<Graphic> targetGraphic;
    Color normalColor{1, 1, 1, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    bool interactable() const { return interactable_; }
    void setInteractable(bool on);
    // Interactable, enabled and on an active object.
    bool isInteractable() const;

    bool isPressed() const { return pressed_; }
    // The event system presses and releases; a click comes separately.
    void setPressed(bool on);
    // A press and release over this control.
    virtual void onPointerClick() = 0;

    void awake() override;
    void onEnable() override;
    void onDisable() override;

protected:
    void applyLook();
    bool interactable_ = true;
    bool pressed_ = false;
};

} // namespace engine::ui
