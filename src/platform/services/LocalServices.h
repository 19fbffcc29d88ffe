#pragma once
#include "platform/services/LocalServiceFaults.h"
#include "platform/services/PlayTimeRule.h"
#include "platform/services/SignInStyle.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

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

// How the stand-ins are told to behave from outside: their faults (LocalServiceFaults) and
// the play-time rule (PlayTimeRule), read from the environment variables those name.
struct LocalServiceEnvironment {
    LocalServiceFaults faults;
    PlayTimeRule playTime;

    // std::getenv when `getenv` is empty. On a bad value: nothing, and `error` names the
    // variable and the fault.
    static std::optional<LocalServiceEnvironment> read(const std::function<const char*(const char*)>& getenv,
                                                       std::string& error);
};

// The stand-ins keep their files (account, analytics events) in `dataDir`. With overlays,
// the ad player and the sign-in screen are canvases over everything (AdPlayerOverlay,
// SignInOverlay); without, tests drive the players' buttons through the stand-ins.
// `environment` (read from the process's when null; a bad value is an error line and
// changes nothing) sets their faults and the play-time rule; `signInStyle` is the sign-in
// card's look.
LocalServices addLocalServices(Engine& engine, const std::filesystem::path& dataDir, bool withOverlays = true,
                               const LocalServiceEnvironment* environment = nullptr,
                               const SignInStyle& signInStyle = {});

} // namespace engine
