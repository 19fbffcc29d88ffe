#include "platform/services/LocalComplianceKit.h"

#include "platform/core/Log.h"

namespace engine {

void LocalComplianceKit::init(const ComplianceConfig& config, std::function<void(int, const std::string&)> result) {
    config_ = config;
    result_ = std::move(result);
    configured_ = true;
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
    int code = code_;
    std::string message = message_;
    if (config_.useStoreLogin && !isStoreAccount) {
        code = NeedsStoreAccount;
        message = "a store account is required";
    }
    // The callback is the one configured when the answer comes (a later init replaces it).
    calls_.post([this, code, message] {
        if (result_) result_(code, message);
    }, AnswerDelay);
}

void LocalComplianceKit::setResultCode(int code, std::string message) {
    code_ = code;
    message_ = std::move(message);
}

} // namespace engine
