/*
 * Forwards the start of the service and the game-start event to the engine's analytics service.
 * The service is looked up on each call, so when it is absent the call logs an error and does
 * nothing else.
 */
#include "services/YMHelper.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/services/Analytics.h"

namespace hopspire {

YMHelper::YMHelper(engine::Engine& engine, std::string appKey, std::string channel)
    : _engine(engine), _appKey(std::move(appKey)), _channel(std::move(channel)) {}

engine::Analytics* YMHelper::_analytics() const {
    auto* analytics = _engine.system<engine::Analytics>();
    if (!analytics) engine::Log::error("YMHelper: the engine has no analytics service");
    return analytics;
}

void YMHelper::Init() {
    auto* analytics = _analytics();
    if (!analytics) return;
    analytics->start(_appKey, _channel);
    // Set after start, and passed explicitly in both cases, so a release build turns the log off.
    analytics->setLogEnabled(_engine.isDevelopmentBuild());
}

void YMHelper::RecordGameStart() {
    if (auto* analytics = _analytics()) analytics->onEvent("GameStart");
}

} // namespace hopspire
