/*
 * Queues calls and runs them from a later frame. post stamps each call with its due time, frame
 * and sequence number, and run takes out the ripe ones, orders them and calls them.
 */
#include "platform/services/DeferredCalls.h"

#include "platform/core/Engine.h"

#include <algorithm>

namespace engine {

void DeferredCalls::post(std::function<void()> call, float delaySeconds) {
    if (!call) return;
    double due = engine_.realtimeSinceStartup() + std::max(0.0f, delaySeconds);
    calls_.push_back({due, engine_.frameCount(), nextSeq_++, std::move(call)});
}

void DeferredCalls::run() {
    const double now = engine_.realtimeSinceStartup();
    const int frame = engine_.frameCount();
    std::vector<Call> due, later;
    for (auto& c : calls_) {
        // A small tolerance: the clock is read as float, due times are summed as double.
        if (c.postedFrame < frame && c.due <= now + 1e-4) due.push_back(std::move(c));
        else later.push_back(std::move(c));
    }
    // The queue is settled before anything runs, so a call may itself post without disturbing the
    // loop below.
    calls_ = std::move(later);
    std::stable_sort(due.begin(), due.end(), [](const Call& a, const Call& b) {
        return a.due != b.due ? a.due < b.due : a.seq < b.seq;
    });
    for (auto& c : due) c.fn();
}

} // namespace engine
