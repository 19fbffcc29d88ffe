#pragma once
#include "timing/TimerBase.h"

#include <any>
#include <vector>

namespace hopspire {

// A clock that takes lap records, by hand (Shot) or whenever its shot predicate says so.
class Chronometer : public TimerBase<Chronometer, float, std::function<void(float)>> {
public:
    struct Record {
        std::any context;
        float time = 0;
    };

    explicit Chronometer(bool isIgnoreTimeScale = false, engine::Ref<engine::Component> executer = {})
        : TimerBase(isIgnoreTimeScale, std::move(executer)) {}

    Chronometer& ShotWhen(Predicate f) { shotWhen_ = std::move(f); return *this; }
    // Records the elapsed time of the latest running step, not a fresh reading.
    void Shot(std::any context = {});

    float ElapsedTime() const { return elapsedTime_; }
    // A live read-only view: later shots show up in a view taken earlier.
    const std::vector<Record>& Records() const { return records_; }
    bool Execute() override;

private:
    Predicate shotWhen_;
    std::vector<Record> records_;
    float elapsedTime_ = 0;
};

} // namespace hopspire
