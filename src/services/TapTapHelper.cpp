/*
 * Sign-in runs as a chain of asynchronous answers: TryLogin asks the store for a current user,
 * logs in if there is none, and passes the user's objectId to the compliance kit. The kit's result
 * comes back through the callback set by InitAntiAddict, and a MayPlay code becomes an event for
 * the game. Each callback holds a weak_ptr to _alive and returns early once the wrapper is gone.
 * Engine services are looked up at each use, and a missing one is logged.
 */
#include "services/TapTapHelper.h"

#include "core/Game.h"
#include "core/EventMgr.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/services/ComplianceKit.h"
#include "platform/services/GameStore.h"

#include <fmt/format.h>

namespace hopspire {

TapTapHelper::TapTapHelper(engine::Engine& engine, Settings settings)
    : _engine(engine), _settings(std::move(settings)) {}

TapTapHelper::~TapTapHelper() = default;

engine::GameStore* TapTapHelper::_store() const {
    auto* store = _engine.system<engine::GameStore>();
    if (!store) engine::Log::error("TapTapHelper: the engine has no game store service");
    return store;
}

engine::ComplianceKit* TapTapHelper::_compliance() const {
    auto* kit = _engine.system<engine::ComplianceKit>();
    if (!kit) engine::Log::error("TapTapHelper: the engine has no compliance kit");
    return kit;
}

void TapTapHelper::Init() {
    auto* store = _store();
    if (!store) return;
    store->initialize({_settings.clientId, _settings.clientToken, _settings.serverUrl,
                       engine::StoreRegion::MainlandChina});
}

// _startCompliance passes no callback, so the one registered here is what brings the kit's answer
// to onComplianceResult.
void TapTapHelper::InitAntiAddict() {
    auto* kit = _compliance();
    if (!kit) return;
    engine::ComplianceConfig config;
    // The store and the kit get the same client id, so both refer to one application.
    config.gameIdentifier = _settings.clientId;
    config.useStoreLogin = true;
    config.showSwitchAccount = false;
    std::weak_ptr<bool> alive = _alive;
    kit->init(config, [this, alive](int code, const std::string& message) {
        // Checked before this is touched, since the kit may hold the callback longer than the
        // wrapper lives.
        if (alive.expired()) return;
        onComplianceResult(code, message);
    });
}

void TapTapHelper::onComplianceResult(int code, const std::string& message) {
    engine::Log::info(fmt::format("code: {0} error Message: {1}", code, message));
    // Every other code ends here after being logged, so the play scene is not requested for it.
    if (code != engine::ComplianceKit::MayPlay) return;
    if (Game::evnetMgr) Game::evnetMgr->sendEvent(EEvent::MayPlay);
}

void TapTapHelper::_startCompliance(const std::string& objectId) {
    if (auto* kit = _compliance()) kit->startup(objectId, true);
}

void TapTapHelper::_loginFailed(const engine::StoreError& error) {
    engine::Log::error("登录失败:" + error.message);
    // The code is compared only for errors that come from the store; local failures such as
    // {false, 0, ...} carry a placeholder code and stop after the message.
    if (!error.fromStore) return;
    engine::Log::info(fmt::format("encounter exception:{0} message:{1}", error.code, error.message));
    if (error.code == engine::StoreError::LoginCancelled) engine::Log::info("登录取消");
}

void TapTapHelper::TryLogin() {
    auto* store = _store();
    if (!store) {
        // A missing store takes the same failure path as a refused login.
        _loginFailed({false, 0, "no game store service"});
        return;
    }
    std::weak_ptr<bool> alive = _alive;
    store->getCurrentUser([this, alive](engine::StoreResult<std::optional<engine::StoreUser>> current) {
        if (alive.expired()) return;
        if (!current.ok()) return _loginFailed(current.error());
        // The result has two layers: ok() says the query worked, and the optional inside says
        // whether anyone is signed in. An empty optional is therefore no error but leads to the
        // login below.
        if (const auto& user = current.value()) {
            engine::Log::info("已登录" + user->toString());
            _startCompliance(user->objectId);
            return;
        }
        engine::Log::info("当前未登录");
        // Fetched again because this runs in a later answer, when the pointer from the outer call
        // is not captured.
        auto* store = _store();
        if (!store) return _loginFailed({false, 0, "no game store service"});
        // The inner callback takes its own copy of alive, as the wrapper may also vanish while the
        // player is logging in.
        store->loginWithPermissions({}, [this, alive](engine::StoreResult<engine::StoreUser> login) {
            if (alive.expired()) return;
            if (!login.ok()) return _loginFailed(login.error());
            engine::Log::info(fmt::format("login success:{0}", login.value().toString()));
            _startCompliance(login.value().objectId);
        });
    });
}

void TapTapHelper::CheckLoginStatus() {
    auto* store = _store();
    if (!store) return;
    std::weak_ptr<bool> alive = _alive;
    // Only alive is captured, since this answer is just logged and uses no member.
    store->getCurrentUser([alive](engine::StoreResult<std::optional<engine::StoreUser>> current) {
        if (alive.expired()) return;
        if (!current.ok()) return engine::Log::error("TapTapHelper: login status unknown: " + current.error().message);
        engine::Log::info(current.value() ? "已登录" : "当前未登录");
    });
}

void TapTapHelper::GetCurrentUser() {
    auto* store = _store();
    if (!store) return;
    std::weak_ptr<bool> alive = _alive;
    store->fetchProfile([alive](engine::StoreResult<engine::StoreProfile> profile) {
        if (alive.expired()) return;
        if (!profile.ok()) return engine::Log::error("TapTapHelper: no profile: " + profile.error().message);
        engine::Log::info("profile: " + profile.value().toJson());
    });
}

} // namespace hopspire
