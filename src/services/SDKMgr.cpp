#include "services/SDKMgr.h"

#include "core/Game.h"
#include "core/Root.h"
#include "platform/core/Log.h"

namespace hopspire {

void SDKMgr::Init() {
    if (!Game::root) {
        engine::Log::error("SDKMgr: no root in the registry; no service is started");
        return;
    }
    if (Game::root->SDKChannel != PublishChannel::Android) return;
    // The ad, account and analytics wrappers are not part of this build yet; the game runs
    // as it does on a channel without services.
    engine::Log::info("SDKMgr: service wrappers not available");
}

} // namespace hopspire
