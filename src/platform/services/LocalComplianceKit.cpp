/*
 * Answers a startup request with one code and message, chosen in a fixed order: account kind,
 * forced code, then play-time rule. Answers wait in calls_ until perFrame runs them, so nothing is
 * reported unless the frame loop turns. init has to come before startup, and a minor who is let in
 * stays under watch by perFrame until the window shuts.
 */
#include "platform/services/LocalComplianceKit.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace engine {

void LocalComplianceKit::init(const ComplianceConfig& config, std::function<void(int, const std::string&)> result) {
    config_ = config;
    result_ = std::move(result);
    configured_ = true;
}

void LocalComplianceKit::report(int code, std::string message, float delay) {
    // The callback is the one configured when the answer comes (a later init replaces it).
    calls_.post([this, code, message = std::move(message)] {
        if (result_) result_(code, message);
    }, delay);
}

void LocalComplianceKit::startup(const std::string& userIdentifier, bool isStoreAccount) {
    if (!configured_) {
        Log::error("[local compliance] startup before init; nothing reported");
        return;
    }
    if (userIdentifier.empty()) {
        Log::error("[local compliance] startup without a user identifier; nothing reported");
        return;
    }
    ++startups_;
    // Tested ahead of the forced code, so setResultCode can't hide a wrong account kind.
    if (config_.useStoreLogin && !isStoreAccount) return report(NeedsStoreAccount, "a store account is required", AnswerDelay);
    if (forced_) return report(forced_->first, forced_->second, AnswerDelay);
    if (!rule_.allows(engine_.localNow())) {
        watchingMinor_ = false;
        return report(OutsidePlayHours, "minors may play only " + rule_.hoursText(), AnswerDelay);
    }
    watchingMinor_ = rule_.minor();
    report(MayPlay, "play allowed", AnswerDelay);
}

void LocalComplianceKit::perFrame(Engine&) {
    calls_.run();
    if (watchingMinor_ && !rule_.allows(engine_.localNow())) {
        // Cleared before reporting, so the next frame doesn't report the end again.
        watchingMinor_ = false;
        report(PlayTimeOver, "the hours a minor may play are over (" + rule_.hoursText() + ")", 0.0f);
    }
}

void LocalComplianceKit::setResultCode(int code, std::string message) { forced_.emplace(code, std::move(message)); }

} // namespace engine
