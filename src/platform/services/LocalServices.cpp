#include "platform/services/LocalServices.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/services/AdPlayerOverlay.h"
#include "platform/services/LocalAdNetwork.h"
#include "platform/services/LocalAnalytics.h"
#include "platform/services/LocalComplianceKit.h"
#include "platform/services/LocalGameStore.h"
#include "platform/services/SignInOverlay.h"

#include <cstdlib>

namespace engine {

std::optional<LocalServiceEnvironment> LocalServiceEnvironment::read(
    const std::function<const char*(const char*)>& getenv, std::string& error) {
    auto get = [&](const char* name) -> const char* { return getenv ? getenv(name) : std::getenv(name); };
    LocalServiceEnvironment env;
    const char* faults = get(LocalServiceFaults::Variable);
    // An unset variable is passed as an empty list, which parses to no faults; a null pointer
    // can't become a string_view.
    auto f = LocalServiceFaults::parse(faults ? faults : "", error);
    if (!f) return std::nullopt;
    env.faults = *f;
    // A bad rule discards the faults parsed above as well, so the settings apply together or not
    // at all.
    auto rule = PlayTimeRule::parse(get(PlayTimeRule::AgeVariable), get(PlayTimeRule::HoursVariable), error);
    if (!rule) return std::nullopt;
    env.playTime = *rule;
    return env;
}

LocalServices addLocalServices(Engine& engine, const std::filesystem::path& dataDir, bool withOverlays,
                               const LocalServiceEnvironment* environment, const SignInStyle& signInStyle) {
    LocalServiceEnvironment env;
    if (environment) {
        env = *environment;
    } else {
        std::string error;
        // The empty function makes read use std::getenv. On failure env keeps its defaults: no
        // faults, and no account age, which counts as an adult.
        if (auto read = LocalServiceEnvironment::read({}, error)) env = *read;
        else Log::error("local services: " + error + "; the services run without faults");
    }
    LocalServices s;
    s.ads = &engine.addSystem<LocalAdNetwork>(engine);
    s.store = &engine.addSystem<LocalGameStore>(engine, dataDir);
    s.compliance = &engine.addSystem<LocalComplianceKit>(engine);
    s.analytics = &engine.addSystem<LocalAnalytics>(engine, dataDir);
    s.ads->setLoadError(env.faults.adLoad);
    s.ads->setPlaybackError(env.faults.adVideo);
    s.ads->setTimeout(env.faults.adTimeout);
    s.store->setFaults(env.faults);
    s.compliance->setRule(env.playTime);
    if (withOverlays) {
        engine.addSystem<AdPlayerOverlay>(engine, *s.ads);
        engine.addSystem<SignInOverlay>(engine, *s.store, signInStyle);
    }
    return s;
}

} // namespace engine
