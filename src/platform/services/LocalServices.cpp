#include "platform/services/LocalServices.h"

#include "platform/core/Engine.h"
#include "platform/services/AdPlayerOverlay.h"
#include "platform/services/LocalAdNetwork.h"
#include "platform/services/LocalAnalytics.h"
#include "platform/services/LocalComplianceKit.h"
#include "platform/services/LocalGameStore.h"
#include "platform/services/SignInOverlay.h"

namespace engine {

LocalServices addLocalServices(Engine& engine, const std::filesystem::path& dataDir, bool withOverlays) {
    LocalServices s;
    s.ads = &engine.addSystem<LocalAdNetwork>(engine);
    s.store = &engine.addSystem<LocalGameStore>(engine, dataDir);
    s.compliance = &engine.addSystem<LocalComplianceKit>(engine);
    s.analytics = &engine.addSystem<LocalAnalytics>(engine, dataDir);
    if (withOverlays) {
        engine.addSystem<AdPlayerOverlay>(engine, *s.ads);
        engine.addSystem<SignInOverlay>(engine, *s.store);
    }
    return s;
}

} // namespace engine
