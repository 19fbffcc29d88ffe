#pragma once
#include "platform/core/Fields.h"
#include "platform/ui/ListenerList.h"
#include "platform/ui/Selectable.h"

#include <functional>

namespace engine::ui {

// An on/off control: a click flips it and tells the value-changed listeners the new
// state. `graphic` (the checkmark) is shown while on. Toggles are independent (no groups).
class Toggle : public Selectable {
public:
    Ref<Graphic> graphic;

    bool isOn() const { return isOn_; }
    // Notifies the listeners when the state changes.
    void setIsOn(bool on);
    void setIsOnWithoutNotify(bool on);

    void addListener(const void* owner, std::function<void(bool)> fn) { onValueChanged_.add(owner, std::move(fn)); }
    void removeListener(const void* owner) { onValueChanged_.remove(owner); }
    void removeAllListeners() { onValueChanged_.clear(); }
    std::size_t listenerCount() const { return onValueChanged_.size(); }

    void onPointerClick() override;
    void awake() override;

    static void describe(Fields<Toggle>& f);

private:
    void applyGraphic();
    bool isOn_ = true;
    ListenerList<bool> onValueChanged_;
};

} // namespace engine::ui
