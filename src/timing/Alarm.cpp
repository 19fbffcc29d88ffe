/*
 * Launch hands the alarm to TimerExtension, and each step compares the local time with the set one
 * until they match or Stop marks it completed.
 */
#include "timing/Alarm.h"

#include "platform/core/Engine.h"
#include "timing/TimerExtension.h"

namespace hopspire {

Alarm::Alarm(std::int32_t hour, std::int32_t minute, std::int32_t second, Action callback,
             engine::Ref<engine::Component> executer)
    : hour_(hour), minute_(minute), second_(second), executer_(std::move(executer)),
      callback_(std::move(callback)) {}

// The lock gives null unless a shared_ptr owns the alarm.
void Alarm::Launch() { TimerExtension::Begin(weak_from_this().lock(), TimerExtension::Host(executer_)); }

void Alarm::Stop() {
    isCompleted_ = true;
    if (onStop_) {
        // Runs a copy, so the handler may replace onStop_ while it is running.
        Action running = onStop_;
        running();
    }
}

bool Alarm::Execute() {
    if (!isCompleted_) {
        if (isPaused_ || !engine::Engine::exists()) return false;
        const engine::LocalDateTime now = engine::Engine::current().localNow();
        // For 8:30:00, a step at 8:29:59 returns false and one at 8:30:00 goes on to the callback.
        if (now.hour != hour_ || now.minute != minute_ || now.second != second_) return false;
        isCompleted_ = true;
    }
    if (callback_) {
        Action running = callback_;
        running();
    }
    return true;
}

} // namespace hopspire
