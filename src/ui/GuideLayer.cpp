#include "ui/GuideLayer.h"

#include "core/Game.h"
#include "data/DataMgr.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Button.h"

#include <nlohmann/json.hpp>

namespace hopspire {

// Never removed: the guide does not come back once closed. Taking back our own first keeps
// a reopening from answering one click twice.
void GuideLayer::addListener() {
    if (auto* b = closeBtn.get()) {
        b->removeListener(this);
        b->addListener(this, [this] { OnCloseListener(); });
    }
}

void GuideLayer::OnCloseListener() { onCloseStart(); }

void GuideLayer::onCloseStart() {
    BaseLayer::removeListener();
    onCloseEnd();
    if (Game::dataMgr) Game::dataMgr->SaveData().GlobalSetting().isGuideEnd = true;
}

nlohmann::json GuideLayer::snapshotFields() const {
    return {{"closeBtn", widgetState(closeBtn ? &closeBtn->object() : nullptr)}};
}

void GuideLayer::describe(engine::Fields<GuideLayer>& f) { f("closeBtn", &GuideLayer::closeBtn); }

} // namespace hopspire
