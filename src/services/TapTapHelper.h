#pragma once
#include "platform/services/Secret.h"

#include <memory>
#include <string>

namespace engine {
class Engine;
class GameStore;
class ComplianceKit;
struct StoreError;
} // namespace engine

namespace hopspire {

// The account wrapper: signs the player in at the game store (reusing an account that is
// still signed in) and hands the account to the store's compliance kit; the kit's "may
// play" opens the play scene. Keeps no login state of its own.
class TapTapHelper {
public:
    struct Settings {
        std::string clientId;        // also the compliance kit's game identifier
        engine::Secret clientToken;  // never logged; empty runs the local store without one
        std::string serverUrl;
    };

    TapTapHelper(engine::Engine& engine, Settings settings);
    ~TapTapHelper();
    TapTapHelper(const TapTapHelper&) = delete;
    TapTapHelper& operator=(const TapTapHelper&) = delete;

    // Starts the store's account service (mainland China region).
    void Init();
    // Configures the compliance kit again and registers its result callback.
    void InitAntiAddict();
    // Asynchronous: the answers continue on the main thread after this returns.
    void TryLogin();
    void CheckLoginStatus();
    void GetCurrentUser();

    // The compliance kit's answer: logged; 500 asks for the play scene.
    void onComplianceResult(int code, const std::string& message);

private:
    engine::GameStore* _store() const;
    engine::ComplianceKit* _compliance() const;
    void _startCompliance(const std::string& objectId);
    static void _loginFailed(const engine::StoreError& error);

    engine::Engine& _engine;
    Settings _settings;
    // Answers that arrive after this wrapper is gone are dropped.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace hopspire
