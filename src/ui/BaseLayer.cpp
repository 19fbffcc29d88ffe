/*
 * Supplies the default opening and closing sequences of a layer, plus helpers for the opening clip
 * and for snapshots. Unless a subclass overrides openAni, both sequences complete inside the call
 * that starts them.
 */
#include "ui/BaseLayer.h"

#include "platform/anim/Animation.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

#include <nlohmann/json.hpp>

namespace hopspire {

void BaseLayer::onOpenStart(BaseData* data) {
    object().setActive(true);
    addListener();
    // Listeners are already attached here, and the payload must be read or copied before this call
    // returns.
    updateLayer(data);
    openAni();
}

void BaseLayer::onCloseStart() {
    removeListener();
    closeAni();
}

void BaseLayer::onCloseEnd() {
    object().setActive(false);
    onRemove();
}

// Closes without passing through closeAni or onCloseEnd, so an override of onCloseEnd does not run
// on this path.
void BaseLayer::onCloseMoment() {
    object().setActive(false);
    removeListener();
    onRemove();
}

void BaseLayer::openAni() { onOpenEnd(); }

void BaseLayer::closeAni() { onCloseEnd(); }

bool BaseLayer::playOpenClip() {
    auto* anim = object().getComponent<engine::Animation>();
    // False tells the caller to finish the opening itself, since no clip event will do it.
    if (!anim || !anim->findClip("open")) return false;
    return anim->Rewind("open");
}

void BaseLayer::onAnimationEvent(std::string_view name) {
    if (name == "onOpenEnd") onOpenEnd();
}

nlohmann::json BaseLayer::snapshotFields() const { return nlohmann::json::object(); }

nlohmann::json BaseLayer::widgetState(const engine::SceneObject* widget) {
    if (!widget) return nullptr;
    nlohmann::json j = {{"active", widget->activeInHierarchy()}};
    // Keys appear only for components that are found. Text is also searched for below the widget,
    // Toggle and Button only on it.
    if (auto* t = widget->getComponentInChildren<engine::ui::Text>(true)) j["text"] = t->text;
    if (auto* tg = widget->getComponent<engine::ui::Toggle>()) j["isOn"] = tg->isOn();
    if (auto* b = widget->getComponent<engine::ui::Button>()) j["interactable"] = b->interactable();
    return j;
}

void BaseLayer::describe(engine::Fields<BaseLayer>& f) { f("layerTag", &BaseLayer::layerTag); }

} // namespace hopspire
