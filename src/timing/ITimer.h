#pragma once
#include <memory>

namespace hopspire {

// A timer stepped once per frame by a routine on a host component. Timers are shared
// objects: launching needs a std::shared_ptr owning the timer, because the routine keeps
// the timer alive for as long as it runs.
class ITimer : public std::enable_shared_from_this<ITimer> {
public:
    virtual ~ITimer() = default;

    virtual bool IsCompleted() const = 0;
    virtual bool IsPaused() const = 0;
    virtual void Launch() = 0;
    virtual void Pause() = 0;
    virtual void Resume() = 0;
    virtual void Stop() = 0;
    // One step; true when the timer is finished and its routine ends.
    virtual bool Execute() = 0;
};

} // namespace hopspire
