#pragma once
#include "platform/core/EngineSystem.h"
#include "platform/services/ComplianceKit.h"
#include "platform/services/DeferredCalls.h"

#include <string>

namespace engine {

class Engine;

// The compliance kit stand-in: a short while after startup it reports the configured code
// (500, "may play", unless set otherwise) for a store account. A kit set up for store
// login that is started for another account reports NeedsStoreAccount.
class LocalComplianceKit : public EngineSystem, public ComplianceKit {
public:
    static constexpr int NeedsStoreAccount = 9002;
    static constexpr float AnswerDelay = 0.2f;

    explicit LocalComplianceKit(Engine& engine) : calls_(engine) {}

    void init(const ComplianceConfig& config, std::function<void(int code, const std::string& message)> result) override;
    void startup(const std::string& userIdentifier, bool isStoreAccount) override;

    // What a store account is told from now on.
    void setResultCode(int code, std::string message);
    int startups() const { return startups_; }
    const ComplianceConfig& config() const { return config_; }

    void perFrame(Engine&) override { calls_.run(); }

private:
    DeferredCalls calls_;
    ComplianceConfig config_;
    std::function<void(int, const std::string&)> result_;
    bool configured_ = false;
    int code_ = MayPlay;
    std::string message_ = "play allowed";
    int startups_ = 0;
};

} // namespace engine
