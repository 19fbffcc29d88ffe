#pragma once
#include "platform/core/Component.h"

#include <functional>
#include <string>

namespace hopspire {

// The component at the root of every scene template. The scene manager calls the hooks
// in this order: init (the scene calls its callback once when ready), onEnterStart,
// onEnterEnd; later onExitStart and onExitEnd.
class BaseScene : public engine::Component {
public:
    using callback = std::function<void()>;

    void setSeceneTag(std::string theTag) { sceneTag = std::move(theTag); }
    const std::string& getSceneTag() const { return sceneTag; }

    // The switch waits until `call` runs.
    virtual void init(callback call);
    // The curtain starts to lift: listeners go on.
    virtual void onEnterStart();
    virtual void onEnterEnd();
    // The curtain starts to fall: listeners go off.
    virtual void onExitStart();
    // The curtain covers the scene: the scene's object goes.
    virtual void onExitEnd();
    virtual void addListener();
    virtual void removeListener();

private:
    std::string sceneTag;
};

} // namespace hopspire
