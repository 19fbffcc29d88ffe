#pragma once
#include <filesystem>

namespace engine {

class Engine;
class LocalAdNetwork;
class LocalGameStore;
class LocalComplianceKit;
class LocalAnalytics;

// The four stand-ins, added to the engine as systems so the game finds them through the
// interfaces (engine.system<engine::AdNetwork>() and so on).
struct LocalServices {
    LocalAdNetwork* ads = nullptr;
    LocalGameStore* store = nullptr;
    LocalComplianceKit* compliance = nullptr;
    LocalAnalytics* analytics = nullptr;
};

// The stand-ins keep their files (account, analytics events) in `dataDir`. With overlays,
// the ad player and the sign-in screen are canvases over everything (AdPlayerOverlay,
// SignInOverlay); without, tests drive the players' buttons through the stand-ins.
LocalServices addLocalServices(Engine& engine, const std::filesystem::path& dataDir, bool withOverlays = true);

} // namespace engine
