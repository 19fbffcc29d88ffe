#pragma once
#include "platform/anim/AnimationEventReceiver.h"
#include "platform/core/Component.h"
#include "platform/core/Fields.h"

#include <nlohmann/json_fwd.hpp>

#include <string>

namespace hopspire {

class BaseData;

// Base of every layer (the component on the root of a layer template). The manager drives
// the steps; subclasses fill in the hooks. Opening: activate, addListener, updateLayer,
// openAni (which ends in onOpenEnd at once or when the "open" clip ends). A payload is
// only valid during the call: a layer copies what it keeps. Closing:
// removeListener, then onCloseEnd (deactivate, onRemove). Layers never animate closing.
class BaseLayer : public engine::Component, public engine::AnimationEventReceiver {
public:
    std::string layerTag;

    virtual void onCreate() {}
    virtual void onOpenStart(BaseData* data);
    virtual void onOpenEnd() {}
    virtual void onCloseStart();
    virtual void onCloseEnd();
    virtual void onCloseMoment();
    virtual void onRemove() {}
    virtual void openAni();
    virtual void addListener() {}
    virtual void removeListener() {}
    virtual void updateLayer(BaseData* data) {}

    void closeAni();

    // Plays the "open" clip of the layer's Animation; false when it has none. A layer that
    // animates its opening overrides openAni with `if (!playOpenClip()) BaseLayer::openAni();`
    // and the clip's "onOpenEnd" event ends the opening.
    bool playOpenClip();
    // A clip event "onOpenEnd" calls onOpenEnd.
    void onAnimationEvent(std::string_view name) override;

    // The widget fields of the layer's class for state snapshots: {name: {active, text?,
    // isOn?}}. Empty in the base.
    virtual nlohmann::json snapshotFields() const;
    // {active, text?, isOn?, interactable?} of one widget object (its Text, Toggle, Button,
    // on the object or below it); null for a missing object. For snapshotFields overrides.
    static nlohmann::json widgetState(const engine::SceneObject* widget);

    static void describe(engine::Fields<BaseLayer>& f);
};

} // namespace hopspire
