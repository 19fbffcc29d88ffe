#include "ui/FPSDisplay.h"

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"

#include <fmt/format.h>

namespace hopspire {

FPSDisplay* FPSDisplay::attachIfWanted(engine::SceneObject& root) {
    if (!requested && !root.engine().isDevelopmentBuild()) return nullptr;
    if (auto* existing = root.getComponent<FPSDisplay>()) return existing;
    return &root.addComponent<FPSDisplay>();
}

void FPSDisplay::start() {
    style = engine::ui::GUIStyle{};
    style.fontSize = 40;
    style.alignment = engine::TextAnchor::MiddleCenter;
    style.normal.textColor = {1, 1, 1, 1};
    style.contentOffset = {100, 50};
}

std::string FPSDisplay::label(float frameSeconds) {
    // A frame of no length (the very first one) has no rate to speak of.
    const float rate = frameSeconds > 0 ? 1.0f / frameSeconds : 0.0f;
    return fmt::format("FPS: {:.1f}", rate);
}

void FPSDisplay::onGUI() { engine::ui::GUI::Label(LabelRect, label(engine().unscaledDeltaTime()), style); }

} // namespace hopspire
