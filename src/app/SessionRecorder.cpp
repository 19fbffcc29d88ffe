/*
 * Listens to the touch screen through taps and writes touches, clicks and app actions into the
 * recording, each with the frame a replay should apply it at. Headless runs record a touch as it
 * is queued, under the engine's own frame number; window runs wait for delivery and turn the
 * physics step count into a frame. clickStarts and clickEnds must enclose the queueing of a
 * click's touches, or those would be recorded besides the click.
 */
#include "app/SessionRecorder.h"

#include "data/InputRecording.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/Touchscreen.h"

#include <algorithm>
#include <string>
#include <vector>

namespace hopspire::app {

SessionRecorder::SessionRecorder(engine::Engine& engine, engine::Touchscreen& touch, InputRecording& recording,
                                 bool headless)
    : engine_(engine), touch_(touch), recording_(recording), headless_(headless) {
    using Event = engine::Touchscreen::Event;
    // The taps capture this by copy, since the local itself is gone once the constructor returns.
    auto record = [this](const Event& e, int frame, float inFrame) {
        using Phase = engine::Touchscreen::Phase;
        switch (e.phase) {
        case Phase::Began: recording_.touchDown(frame, e.position, inFrame); break;
        case Phase::Moved: recording_.touchMove(frame, e.position, inFrame); break;
        case Phase::Ended: recording_.touchUp(frame, inFrame); break;
        }
    };
    if (headless_) {
        // The replay's frames are these frames, so the touch's own time within it is exact.
        touch_.setQueueTap([this, record](const Event& e) {
            if (!inClick_) record(e, frame(), e.inFrame);
        });
        return;
    }
    // Decided when the touch is queued, because inClick_ may have changed by the time it is
    // delivered.
    touch_.setQueueTap([this](const Event&) { queued_.push_back(!inClick_); });
    touch_.setDeliverTap([this, record](const Event& e) {
        if (queued_.empty()) return;
        const bool recorded = queued_.front();
        queued_.pop_front();
        if (!recorded) return;
        // At a physics step (a timed touch) that step is already counted; at the frame's
        // start it is still to come.
        const long long before = engine_.fixedStepCount() - (e.at >= 0 ? 1 : 0);
        record(e, frameForSteps(before), -1);
    });
}

// The taps hold this recorder's address, so they are cleared here; the touch screen must still
// exist then.
SessionRecorder::~SessionRecorder() {
    touch_.setQueueTap({});
    touch_.setDeliverTap({});
}

// Extends the table until it covers the step asked for, so earlier answers are reused. If a
// physics step were 0.02 s, two frames would add about 0.033 s, and step 1 would have run by the
// start of frame 2.
int SessionRecorder::FixedFrames::forSteps(long long steps) {
    // The engine's own accumulator at fixed 1/60 s frames.
    while (static_cast<long long>(firstFrame.size()) <= steps) {
        accumulator += std::min(1.0f / 60, engine::Engine::MaximumDeltaTime);
        ++frames;
        // The small tolerance lets a sum that rounding left just short still count as a full step;
        // the clamp below then keeps the remainder from going negative.
        while (accumulator + 1e-9 >= engine::Engine::FixedDeltaTime) {
            accumulator = std::max(0.0, accumulator - engine::Engine::FixedDeltaTime);
            ++run;
            if (static_cast<long long>(firstFrame.size()) == run) firstFrame.push_back(frames);
        }
    }
    return firstFrame[static_cast<std::size_t>(steps)];
}

int SessionRecorder::frame() const {
    if (headless_) return engine_.frameCount();
    return frameForSteps(engine_.fixedStepCount());
}

int SessionRecorder::frameForSteps(long long steps) const {
    // Taking the larger value keeps recorded frames from going backwards, as when a timed touch
    // steps back by one after an action at the current count. A negative count is treated as 0,
    // which keeps the table index valid.
    lastFrame_ = std::max(lastFrame_, fixedFrames_.forSteps(std::max(steps, 0LL)));
    return lastFrame_;
}

void SessionRecorder::clickStarts(const std::string& target) {
    recording_.click(frame(), target);
    inClick_ = true;
}

void SessionRecorder::clickEnds() { inClick_ = false; }

void SessionRecorder::app(const char* what) { recording_.app(frame(), what); }

void SessionRecorder::finish(int lastFrame) {
    // A negative frame means no frame was completed, so no quit is recorded. In a window run the
    // number serves only for this test, and the quit's frame comes from the step count.
    if (lastFrame < 0) return;
    recording_.app(headless_ ? lastFrame : std::max(lastFrame_, frame()), "quit");
}

bool SessionRecorder::write(const std::filesystem::path& file) const {
    std::string error;
    if (recording_.writeTo(file, error)) return true;
    engine::Log::error("--record: cannot write " + error);
    return false;
}

} // namespace hopspire::app
