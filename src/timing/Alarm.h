#pragma once
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "timing/ITimer.h"

#include <cstdint>
#include <functional>

namespace hopspire {

// Fires its callback in the first step whose local time of day shows exactly the set hour,
// minute and second: later today, or tomorrow if that second has passed or no frame ran in
// it. Values outside 0..23 / 0..59 never match.
class Alarm : public ITimer {
public:
    using Action = std::function<void()>;

    Alarm(std::int32_t hour, std::int32_t minute, std::int32_t second, Action callback,
          engine::Ref<engine::Component> executer = {});

    Alarm& OnStop(Action f) { onStop_ = std::move(f); return *this; }

    bool IsCompleted() const override { return isCompleted_; }
    bool IsPaused() const override { return isPaused_; }
    void Launch() override;
    void Pause() override { isPaused_ = true; }
    void Resume() override { isPaused_ = false; }
    // Reports the stop at once; the next step then runs the callback and ends.
    void Stop() override;
    bool Execute() override;

    std::int32_t Hour() const { return hour_; }
    std::int32_t Minute() const { return minute_; }
    std::int32_t Second() const { return second_; }

private:
    std::int32_t hour_ = -1, minute_ = -1, second_ = -1;
    engine::Ref<engine::Component> executer_;
    Action callback_;
    Action onStop_;
    bool isCompleted_ = false;
    bool isPaused_ = false;
};

} // namespace hopspire
