#pragma once
#include "app/InputScript.h"

#include <functional>
#include <optional>

namespace engine {
class Engine;
class SceneObject;
class Touchscreen;
} // namespace engine

namespace hopspire::app {

// Feeds a scripted input into the engine at the start of each frame, the way a player's
// finger would: touches go to the touch screen, clicks press and release at the centre of
// the named object, app actions become pause, resume and quit notifications.
class SessionRecorder;

class Harness {
public:
    // Where on the screen an object is, in pixels; nothing when it cannot be clicked.
    using Locator = std::function<std::optional<engine::Vec2>(engine::SceneObject&)>;

    Harness(engine::Engine& engine, engine::Touchscreen& touch, InputScript script, Locator locate);

    // Applies the actions of the frame that is about to run.
    void applyFrame(int frame);
    // Clicks and app actions go to it by name (touches reach it through the touch screen).
    void setRecorder(SessionRecorder* recorder) { recorder_ = recorder; }
    // Clicks that found nothing to press: a run with any has not played what its script says.
    int missedClicks() const { return missedClicks_; }

private:
    void click(const ScriptAction& a);

    engine::Engine& engine_;
    engine::Touchscreen& touch_;
    InputScript script_;
    Locator locate_;
    SessionRecorder* recorder_ = nullptr;
    int missedClicks_ = 0;
};

} // namespace hopspire::app
