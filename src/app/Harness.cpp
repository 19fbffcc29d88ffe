/*
 * Plays an input script into the engine: applyFrame() carries out the actions listed for one
 * frame, as touches, clicks on named objects or application events. With a recorder set,
 * application events and clicks are reported to it before they take effect.
 */
#include "app/Harness.h"

#include "app/SessionRecorder.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/Touchscreen.h"

namespace hopspire::app {

Harness::Harness(engine::Engine& engine, engine::Touchscreen& touch, InputScript script, Locator locate)
    : engine_(engine), touch_(touch), script_(std::move(script)), locate_(std::move(locate)) {}

void Harness::applyFrame(int frame) {
    using Kind = ScriptAction::Kind;
    // Actions run in the order actionsAt() returns them, so a press and a release in one frame
    // depend on it.
    for (const ScriptAction* a : script_.actionsAt(frame)) {
        switch (a->kind) {
        case Kind::TouchDown: touch_.press(a->position, a->inFrame); break;
        case Kind::TouchMove: touch_.move(a->position, a->inFrame); break;
        case Kind::TouchUp: touch_.release(a->inFrame); break;
        case Kind::Click: click(*a); break;
        case Kind::AppPause:
            if (recorder_) recorder_->app("pause");
            engine_.notifyApplicationPause(true);
            break;
        case Kind::AppResume:
            if (recorder_) recorder_->app("resume");
            engine_.notifyApplicationPause(false);
            break;
        case Kind::AppQuit:
            if (recorder_) recorder_->app("quit");
            engine_.quit();
            break;
        }
    }
}

void Harness::click(const ScriptAction& a) {
    // A missing object is recorded too: the replay logs the same line.
    if (recorder_) recorder_->clickStarts(a.target);
    // The destructor ends the recorded click on every way out, including the early return, and
    // only after the release below.
    struct End {
        SessionRecorder* r;
        ~End() {
            if (r) r->clickEnds();
        }
    } end{recorder_};
    engine::SceneObject* target = engine_.findByPathSuffix(a.target);
    // Without a locator no object has a position, so the click counts as missed.
    std::optional<engine::Vec2> at = target && locate_ ? locate_(*target) : std::nullopt;
    if (!target || !at) {
        engine::Log::error("input line " + std::to_string(a.line) + ": frame " + std::to_string(a.frame) +
                           ": no active object \"" + a.target + "\" to click" +
                           (target ? " (it is not on the screen)" : ""));
        ++missedClicks_;
        return;
    }
    // Press and release both happen within this call, with no frame run between them.
    touch_.press(*at);
    touch_.release();
}

} // namespace hopspire::app
