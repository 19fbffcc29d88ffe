/*
 * Carries the progress of an app download from an ad service to the game. LocalAdNetwork sends
 * onIdle, one onDownloadActive at half the size, onDownloadFinished and onInstalled, in that order
 * and once per ad, each from its own deferred call.
 */
#pragma once
#include <cstdint>
#include <string>

namespace engine {

// Progress of an advertised app the player chose to download (either ad kind).
class AppDownloadListener {
public:
    virtual ~AppDownloadListener() = default;
    virtual void onIdle() = 0;
    virtual void onDownloadActive(std::int64_t totalBytes, std::int64_t currentBytes, const std::string& fileName,
                                  const std::string& appName) = 0;
    // LocalAdNetwork never reports a pause or a failure, so a run against it leaves these two
    // handlers unexercised.
    virtual void onDownloadPaused(std::int64_t totalBytes, std::int64_t currentBytes, const std::string& fileName,
                                  const std::string& appName) = 0;
    virtual void onDownloadFailed(std::int64_t totalBytes, std::int64_t currentBytes, const std::string& fileName,
                                  const std::string& appName) = 0;
    virtual void onDownloadFinished(std::int64_t totalBytes, const std::string& fileName,
                                    const std::string& appName) = 0;
    virtual void onInstalled(const std::string& fileName, const std::string& appName) = 0;
};

} // namespace engine
