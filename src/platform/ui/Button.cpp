/*
 * Delivers a click in two stages: first the named message goes to the receivers on the target
 * object, then the listeners added in code run. A message that nobody handles is logged and does
 * not stop the listeners.
 */
#include "platform/ui/Button.h"

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/UiMessageReceiver.h"

namespace engine::ui {

void Button::onPointerClick() {
    if (!isInteractable()) return;
    if (!onClickMessage.empty()) {
        bool handled = false;
        // The call stands left of the ||, so each receiver gets the message even after an earlier
        // one has handled it.
        if (SceneObject* target = onClickTarget.get())
            for (auto* r : target->getComponents<UiMessageReceiver>()) handled = r->onUiMessage(onClickMessage) || handled;
        // An unset target ends here too, since handled then stays false.
        if (!handled)
            Log::error("Button \"" + object().path() + "\": nothing handles the click message \"" + onClickMessage +
                       "\"");
    }
    onClick_.invoke();
}

void Button::describe(Fields<Button>& f) {
    f("interactable", static_cast<decltype(Button::interactable_) Button::*>(&Button::interactable_));
    f("targetGraphic", static_cast<decltype(Button::targetGraphic) Button::*>(&Button::targetGraphic));
    f("normalColor", static_cast<decltype(Button::normalColor) Button::*>(&Button::normalColor));
    f("pressedColor", static_cast<decltype(Button::pressedColor) Button::*>(&Button::pressedColor));
    f("disabledColor", static_cast<decltype(Button::disabledColor) Button::*>(&Button::disabledColor));
    f("onClickTarget", &Button::onClickTarget);
    f("onClickMessage", &Button::onClickMessage);
}

} // namespace engine::ui
