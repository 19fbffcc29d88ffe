#pragma once
#include <memory>

namespace engine {

class FullScreenAdInteractionListener;
class AppDownloadListener;

// A loaded full-screen video, held by the game until it is shown and closed.
class FullScreenVideoAd {
public:
    virtual ~FullScreenVideoAd() = default;
    virtual void setFullScreenVideoAdInteractionListener(std::shared_ptr<FullScreenAdInteractionListener> listener,
                                                         bool callbackOnMainThread) = 0;
    virtual void setDownloadListener(std::shared_ptr<AppDownloadListener> listener, bool callbackOnMainThread) = 0;
    virtual void showFullScreenVideoAd() = 0;
    virtual void dispose() = 0;
    virtual bool isDisposed() const = 0;
};

} // namespace engine
