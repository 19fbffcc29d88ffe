#pragma once
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

namespace engine {
class Engine;
class Touchscreen;
} // namespace engine

namespace hopspire {
class InputRecording;
}

namespace hopspire::app {

// Feeds the run's input into the session's recording as it reaches the engine: every touch
// the touch screen queues (the window's mouse and fingers, the keys, the climber, the script),
// the script's clicks by name and the application's pause, resume and quit.
//
// A headless run records the frame each action was applied at, and a touch's time within its
// frame. A window's frames have no fixed length, so there an action is given the first frame
// of a fixed-step run that has run as many physics steps; a touch is recorded as the frame
// takes it, with the steps run before the step it landed at (a timed touch lands mid-frame).
// The replay presses and lets go at the same physics step, and the charge and the jump come
// out the same.
class SessionRecorder {
public:
    SessionRecorder(engine::Engine& engine, engine::Touchscreen& touch, InputRecording& recording, bool headless);
    ~SessionRecorder();
    SessionRecorder(const SessionRecorder&) = delete;
    SessionRecorder& operator=(const SessionRecorder&) = delete;

    // A script's click: recorded by its name, and the touches it makes are not recorded again.
    void clickStarts(const std::string& target);
    void clickEnds();
    void app(const char* what);
    // The run ended after `lastFrame`: a quit there, so the replay stops where this run did.
    void finish(int lastFrame);
    // Writes the recording to `file` (--record); false with an error line when it cannot.
    bool write(const std::filesystem::path& file) const;

private:
    // The frames of a 1/60 s fixed-frame run, worked out as far as the furthest step asked for.
    struct FixedFrames {
        // The frame at whose start `steps` physics steps have run.
        int forSteps(long long steps);

        std::vector<int> firstFrame{0};
        double accumulator = 0;
        long long run = 0;
        int frames = 0;
    };

    int frame() const;
    int frameForSteps(long long steps) const;

    engine::Engine& engine_;
    engine::Touchscreen& touch_;
    InputRecording& recording_;
    bool headless_;
    bool inClick_ = false;
    // Window runs: for each touch queued and not yet taken, whether it is recorded (a click's
    // touches are not). The screen takes them in the order they were queued.
    std::deque<bool> queued_;
    // Window runs: never earlier than an action already recorded.
    mutable int lastFrame_ = 0;
    mutable FixedFrames fixedFrames_;
};

} // namespace hopspire::app
