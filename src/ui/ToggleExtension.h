#pragma once
#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/Ref.h"

namespace engine::ui {
class Image;
class Toggle;
} // namespace engine::ui

namespace hopspire {

// Turns the toggle on its object into a sliding switch: the knob sits at +x when on and at
// -x when off, x being where the template put it. Nothing moves until the first change.
class ToggleExtension : public engine::Component {
public:
    engine::Ref<engine::ui::Image> toggleImg;

    void awake() override;
    void onDestroy() override;
    void ValueChangeListener(bool isOn);

    float positionX() const { return _positionX; }

    static void describe(engine::Fields<ToggleExtension>& f);

private:
    engine::Ref<engine::ui::Toggle> _toggle;
    float _positionX = 0;
};

} // namespace hopspire
