#include "ui/FPSDisplay.h"

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Canvas.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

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

void FPSDisplay::onGUI() {
    // Laid out for the 1080 x 2400 design screen and scaled with the game's canvas, so in a
    // small window it stays as small beside the HUD as on the phone.
    const float scale = engine::ui::Canvas::scaleFactorFor({1080, 2400}, static_cast<float>(engine().screenWidth()),
                                                           static_cast<float>(engine().screenHeight()));
    engine::ui::GUIStyle scaled = style;
    scaled.fontSize = std::max(1, static_cast<int>(std::lround(style.fontSize * scale)));
    scaled.contentOffset = style.contentOffset * scale;
    const engine::RectF rect{LabelRect.x * scale, LabelRect.y * scale, LabelRect.w * scale, LabelRect.h * scale};
    engine::ui::GUI::Label(rect, label(engine().unscaledDeltaTime()), scaled);
}

} // namespace hopspire
