/*
 * Reports the outcome of a full-screen video load to the game. In LocalAdNetwork a load ends in
 * onError, or in one of the two load callbacks followed later by both cached callbacks.
 */
#pragma once
#include <memory>
#include <string>

namespace engine {

class FullScreenVideoAd;

// The result of one full-screen video load.
class FullScreenVideoAdListener {
public:
    virtual ~FullScreenVideoAdListener() = default;
    virtual void onError(int code, const std::string& message) = 0;
    virtual void onFullScreenVideoAdLoad(std::shared_ptr<FullScreenVideoAd> ad) = 0;
    virtual void onExpressFullScreenVideoAdLoad(std::shared_ptr<FullScreenVideoAd> ad) = 0;
    virtual void onFullScreenVideoCached() = 0;
    virtual void onFullScreenVideoCached(std::shared_ptr<FullScreenVideoAd> ad) = 0;
};

} // namespace engine
