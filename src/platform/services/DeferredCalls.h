#pragma once
#include <cstdint>
#include <functional>
#include <vector>

namespace engine {

class Engine;

// Calls the stand-ins owe the game, run from the engine's frame (on the main thread) and
// never inside the call that posted them: at the earliest in the next frame, and once the
// given delay of the engine's real time has passed. Equal due times keep posting order.
class DeferredCalls {
public:
    explicit DeferredCalls(Engine& engine) : engine_(engine) {}

    void post(std::function<void()> call, float delaySeconds = 0);
    // Runs what is due; calls posted meanwhile wait for a later frame.
    void run();
    std::size_t pending() const { return calls_.size(); }

private:
    struct Call {
        double due;
        int postedFrame;
        std::uint64_t seq;
        std::function<void()> fn;
    };
    Engine& engine_;
    std::vector<Call> calls_;
    std::uint64_t nextSeq_ = 0;
};

} // namespace engine
