/*
 * Enters the game's screen component classes in the engine's registry, one add call per class,
 * each under a string spelled like the class itself.
 */
#include "ui/ScreenComponents.h"

#include "platform/core/ComponentRegistry.h"
#include "ui/AdsLayer.h"
#include "ui/EnsureLayer.h"
#include "ui/FPSDisplay.h"
#include "ui/GuideLayer.h"
#include "ui/MainSceneLayer.h"
#include "ui/PassLayer.h"
#include "ui/PrivacyLayer.h"
#include "ui/ReplayButton.h"
#include "ui/ResultStats.h"
#include "ui/SetLayer.h"
#include "ui/SplitBanner.h"
#include "ui/StatsPage.h"
#include "ui/ToggleExtension.h"
#include "ui/UseChessLayer.h"

namespace hopspire {

// The names are plain string literals, so renaming a class does not change them. A name altered
// here must be altered in the templates that use it too, and a new component needs its own add
// call.
void registerScreenComponents(engine::ComponentRegistry& registry) {
    registry.add<MainSceneLayer>("MainSceneLayer");
    registry.add<AdsLayer>("AdsLayer");
    registry.add<SetLayer>("SetLayer");
    registry.add<EnsureLayer>("EnsureLayer");
    registry.add<UseChessLayer>("UseChessLayer");
    registry.add<PassLayer>("PassLayer");
    registry.add<GuideLayer>("GuideLayer");
    registry.add<PrivacyLayer>("PrivacyLayer");
    registry.add<ToggleExtension>("ToggleExtension");
    registry.add<FPSDisplay>("FPSDisplay");
    registry.add<SplitBanner>("SplitBanner");
    registry.add<StatsPage>("StatsPage");
    registry.add<ResultStats>("ResultStats");
    registry.add<ReplayButton>("ReplayButton");
}

} // namespace hopspire
