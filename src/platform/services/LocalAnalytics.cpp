#include "platform/services/LocalAnalytics.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

#include <fstream>
#include <nlohmann/json.hpp>

namespace engine {

LocalAnalytics::LocalAnalytics(Engine& engine, std::filesystem::path dataDir)
    : engine_(engine), dataDir_(std::move(dataDir)) {}

void LocalAnalytics::start(const std::string& appKey, const std::string& channel) {
    if (appKey.empty() || channel.empty()) {
        Log::error("[local analytics] start needs an application key and a channel; events are dropped");
        return;
    }
    appKey_ = appKey;
    channel_ = channel;
    started_ = true;
    if (logEnabled_) Log::info("[local analytics] started for channel " + channel_);
}

void LocalAnalytics::setLogEnabled(bool on) {
    logEnabled_ = on;
    if (on) Log::info("[local analytics] diagnostic logging on");
}

void LocalAnalytics::onEvent(const std::string& eventId) {
    if (!started_) {
        Log::error("[local analytics] event \"" + eventId + "\" before start; dropped");
        return;
    }
    if (eventId.empty()) {
        Log::error("[local analytics] an event needs an id; dropped");
        return;
    }
    nlohmann::json line{{"event", eventId},
                        {"appKey", appKey_},
                        {"channel", channel_},
                        {"frame", engine_.frameCount()},
                        {"time", engine_.realtimeSinceStartup()}};
    std::error_code ec;
    std::filesystem::create_directories(dataDir_, ec);
    std::ofstream out(eventsPath(), std::ios::app);
    if (out) out << line.dump() << '\n';
    if (!out) {
        Log::error("[local analytics] cannot append to " + eventsPath().string());
        return;
    }
    if (logEnabled_) Log::info("[local analytics] event " + eventId);
}

} // namespace engine
