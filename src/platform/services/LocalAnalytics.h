#pragma once
#include "platform/core/EngineSystem.h"
#include "platform/services/Analytics.h"

#include <filesystem>
#include <string>

namespace engine {

class Engine;

// The analytics stand-in: each event is one JSON line appended to EventsFile in the data
// folder: {"event", "appKey", "channel", "frame", "time"} (engine frame and real time).
// Diagnostic lines ("[local analytics] ...") are written only while logging is on.
class LocalAnalytics : public EngineSystem, public Analytics {
public:
    static constexpr const char* EventsFile = "analytics.jsonl";

    LocalAnalytics(Engine& engine, std::filesystem::path dataDir);

    void start(const std::string& appKey, const std::string& channel) override;
    void setLogEnabled(bool on) override;
    void onEvent(const std::string& eventId) override;

    bool started() const { return started_; }
    bool logEnabled() const { return logEnabled_; }
    std::filesystem::path eventsPath() const { return dataDir_ / EventsFile; }

private:
    Engine& engine_;
    std::filesystem::path dataDir_;
    std::string appKey_, channel_;
    bool started_ = false;
    bool logEnabled_ = false;
};

} // namespace engine
