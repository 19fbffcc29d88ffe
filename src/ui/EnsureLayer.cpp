/*
 * Asks the player to confirm a restart. The confirm button is bound in code and sends RestartGame
 * before closing; the close button arrives as a named UI message instead, which is why addListener
 * leaves it out. The layer opens with its own clip, or with the base animation when playOpenClip
 * returns false.
 */
#include "ui/EnsureLayer.h"

#include "core/EEvent.h"
#include "core/EventMgr.h"
#include "core/Game.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Button.h"

#include <nlohmann/json.hpp>

namespace hopspire {

void EnsureLayer::openAni() {
    if (!playOpenClip()) BaseLayer::openAni();
}

void EnsureLayer::addListener() {
    if (auto* b = ensureBtn.get()) b->addListener(this, [this] { OnEnsureBtnListener(); });
}

void EnsureLayer::removeListener() {
    if (auto* b = ensureBtn.get()) b->removeListener(this);
}

void EnsureLayer::OnEnsureBtnListener() {
    if (Game::evnetMgr) Game::evnetMgr->sendEvent(EEvent::RestartGame);
    onCloseStart();
}

void EnsureLayer::OnCloseBtnListener() { onCloseStart(); }

bool EnsureLayer::onUiMessage(std::string_view message) {
    // The string has to match the one in the template; other messages are reported as not handled.
    if (message != "OnCloseBtnListener") return false;
    OnCloseBtnListener();
    return true;
}

nlohmann::json EnsureLayer::snapshotFields() const {
    auto obj = [](const auto& ref) { return widgetState(ref ? &ref->object() : nullptr); };
    return {{"ensureBtn", obj(ensureBtn)}, {"closeBtn", obj(closeBtn)}};
}

void EnsureLayer::describe(engine::Fields<EnsureLayer>& f) {
    f("ensureBtn", &EnsureLayer::ensureBtn);
    f("closeBtn", &EnsureLayer::closeBtn);
}

} // namespace hopspire
