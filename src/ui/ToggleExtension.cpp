/*
 * Slides a knob image as the Toggle on the same object changes. awake records the knob's template
 * x before listening can move it, and that x serves as the offset for both sides; a missing Toggle
 * or image is logged and leaves the switch without its motion.
 */
#include "ui/ToggleExtension.h"

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Toggle.h"

namespace hopspire {

void ToggleExtension::awake() {
    _toggle = object().getComponent<engine::ui::Toggle>();
    if (auto* t = _toggle.get()) t->addListener(this, [this](bool on) { ValueChangeListener(on); });
    else engine::Log::error("ToggleExtension on \"" + object().path() + "\": no Toggle on the object");
    if (auto* knob = toggleImg.get()) _positionX = knob->transform().localPosition().x;
    else engine::Log::error("ToggleExtension on \"" + object().path() + "\": no knob image");
}

void ToggleExtension::onDestroy() {
    if (auto* t = _toggle.get()) t->removeListener(this);
}

void ToggleExtension::ValueChangeListener(bool isOn) {
    // With a template x of 20 the knob goes to 20 when on and -20 when off; its local y and z
    // become 0 either way.
    if (auto* knob = toggleImg.get()) knob->transform().setLocalPosition({isOn ? _positionX : -_positionX, 0, 0});
}

void ToggleExtension::describe(engine::Fields<ToggleExtension>& f) {
    f("toggleImg", &ToggleExtension::toggleImg);
}

} // namespace hopspire
