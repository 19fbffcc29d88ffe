#pragma once
#include <string_view>

namespace engine::ui {

// Lets a template wire a button to a component's handler by name: a click sends the
// button's message to every component on the chosen object that implements this.
class UiMessageReceiver {
public:
    virtual ~UiMessageReceiver() = default;
    // True when the message named one of this component's handlers.
    virtual bool onUiMessage(std::string_view message) = 0;
};

} // namespace engine::ui
