#pragma once
#include "platform/core/Fields.h"
#include "platform/ui/ListenerList.h"
#include "platform/ui/Selectable.h"

#include <functional>
#include <string>

namespace engine::ui {

// A clickable control. Code adds and removes its handlers by owner; a template may also
// send a named message to an object's UiMessageReceiver components (that runs first).
class Button : public Selectable {
public:
    void addListener(const void* owner, std::function<void()> fn) { onClick_.add(owner, std::move(fn)); }
    void removeListener(const void* owner) { onClick_.remove(owner); }
    void removeAllListeners() { onClick_.clear(); }
    std::size_t listenerCount() const { return onClick_.size(); }

    // Runs the click as the pointer would (ignored while not interactable).
    void onPointerClick() override;

    Ref<SceneObject> onClickTarget;
    std::string onClickMessage;

    static void describe(Fields<Button>& f);

private:
    ListenerList<> onClick_;
};

} // namespace engine::ui
