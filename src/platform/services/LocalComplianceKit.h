#pragma once
#include "platform/core/EngineSystem.h"
#include "platform/services/ComplianceKit.h"
#include "platform/services/DeferredCalls.h"
#include "platform/services/PlayTimeRule.h"

#include <optional>
#include <string>

namespace engine {

class Engine;

// The compliance kit stand-in: a short while after startup it reports for a store account
// whether the play-time rule lets the player play now, by the local clock: 500 ("may
// play") for an adult or a minor inside the allowed hours, OutsidePlayHours for a minor
// outside them. A minor who was let in hears PlayTimeOver once when the hours end. A code
// set with setResultCode replaces the rule's answer. A kit set up for store login that is
// started for another account reports NeedsStoreAccount.
class LocalComplianceKit : public EngineSystem, public ComplianceKit {
public:
    static constexpr int NeedsStoreAccount = 9002;
    static constexpr int OutsidePlayHours = 9003;
    static constexpr int PlayTimeOver = 9004;
    static constexpr float AnswerDelay = 0.2f;

    explicit LocalComplianceKit(Engine& engine) : engine_(engine), calls_(engine) {}

    void init(const ComplianceConfig& config, std::function<void(int code, const std::string& message)> result) override;
    void startup(const std::string& userIdentifier, bool isStoreAccount) override;

    // What a store account is told from now on, whatever the rule says.
    void setResultCode(int code, std::string message);
    void setRule(const PlayTimeRule& rule) { rule_ = rule; }
    const PlayTimeRule& rule() const { return rule_; }
    int startups() const { return startups_; }
    const ComplianceConfig& config() const { return config_; }

    void perFrame(Engine&) override;

private:
    void report(int code, std::string message, float delay);

    Engine& engine_;
    DeferredCalls calls_;
    ComplianceConfig config_;
    std::function<void(int, const std::string&)> result_;
    bool configured_ = false;
    std::optional<std::pair<int, std::string>> forced_;
    PlayTimeRule rule_;
    bool watchingMinor_ = false; // a minor was let in and the end of the hours is awaited
    int startups_ = 0;
};

} // namespace engine
