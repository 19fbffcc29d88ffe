#pragma once
#include "core/GameState.h"
#include "platform/core/Component.h"
#include "platform/ui/GUI.h"

#include <string>

namespace engine {
class SceneObject;
}

namespace hopspire {

// Diagnostic: the frame rate of the last frame in the top-left corner, drawn through the
// immediate-mode GUI wherever an object carries it.
class FPSDisplay : public engine::Component {
public:
    engine::ui::GUIStyle style;

    // Set by the app (for instance from the command line) to ask for the overlay.
    static inline bool& requested = GameState::field(false);
    // Puts the overlay on `root` when it was asked for or the build is a development one;
    // the overlay or null. Adding it twice gives back the one already there.
    static FPSDisplay* attachIfWanted(engine::SceneObject& root);

    void start() override;
    void onGUI() override;

    // "FPS: " and the rate of a frame that lasted `frameSeconds`, one decimal.
    static std::string label(float frameSeconds);
    static constexpr engine::RectF LabelRect{10, 10, 100, 50};
};

} // namespace hopspire
