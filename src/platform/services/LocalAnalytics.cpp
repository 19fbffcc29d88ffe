/*
 * Records analytics events in a local file. start stores the application key and channel that
 * onEvent needs, and onEvent then writes one JSON object per line, opening and closing the file
 * each time. Rejected events and failed writes are logged as errors and not retried.
 */
#include "platform/services/LocalAnalytics.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/PrivateFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>
#include <vector>

namespace engine {

namespace {

// Appends one line to the events file, which is the player's alone and never a link.
bool appendOwnerOnly(const std::filesystem::path& path, const std::string& line) {
    // O_NOFOLLOW makes the open fail if the file itself is a symbolic link. The 0600 mode applies
    // only on creation, so an existing file is checked below.
    int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    struct stat st{};
    if (::fstat(fd, &st) == 0 && (st.st_mode & 077)) ::fchmod(fd, 0600); // written by an older build
    // A partial write counts as failure.
    bool ok = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    // close comes first in the expression so that it runs even when the write failed.
    return (::close(fd) == 0) && ok;
}

} // namespace

LocalAnalytics::LocalAnalytics(Engine& engine, std::filesystem::path dataDir)
    : engine_(engine), dataDir_(std::move(dataDir)) {}

void LocalAnalytics::start(const std::string& appKey, const std::string& channel) {
    // A refused call leaves an earlier successful start in force.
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
    // JSON escapes line breaks within strings, so an event stays on one line.
    nlohmann::json line{{"event", eventId},
                        {"appKey", appKey_},
                        {"channel", channel_},
                        {"frame", engine_.frameCount()},
                        {"time", engine_.realtimeSinceStartup()}};
    std::string why;
    // The folder is ensured before each append, so it may disappear between events.
    if (!PrivateFiles::createDirs(dataDir_, why) || !appendOwnerOnly(eventsPath(), line.dump() + "\n")) {
        Log::error("[local analytics] cannot append to " + eventsPath().string());
        return;
    }
    if (logEnabled_) Log::info("[local analytics] event " + eventId);
}

} // namespace engine
