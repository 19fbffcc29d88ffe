#pragma once
#include <string>

namespace engine {

// The analytics service. Found with engine.system<engine::Analytics>().
class Analytics {
public:
    virtual ~Analytics() = default;
    virtual void start(const std::string& appKey, const std::string& channel) = 0;
    // The SDK's own diagnostic log lines.
    virtual void setLogEnabled(bool on) = 0;
    virtual void onEvent(const std::string& eventId) = 0;
};

} // namespace engine
