#pragma once
#include <functional>
#include <string>

namespace engine {

struct ComplianceConfig {
    std::string gameIdentifier;
    bool useStoreLogin = true;
    bool showSwitchAccount = false;
};

// The store's play-time compliance kit: after start-up for an account it reports whether
// the player may play (code 500) or why not. Found with engine.system<engine::ComplianceKit>().
class ComplianceKit {
public:
    static constexpr int MayPlay = 500;

    virtual ~ComplianceKit() = default;
    // Configures the kit; a later init replaces the configuration and the callback.
    virtual void init(const ComplianceConfig& config, std::function<void(int code, const std::string& message)> result) = 0;
    // Runs the checks for an account; the result callback hears the outcome later.
    virtual void startup(const std::string& userIdentifier, bool isStoreAccount) = 0;
};

} // namespace engine
