#pragma once
#include "platform/core/EngineSystem.h"
#include "platform/services/DeferredCalls.h"
#include "platform/services/GameStore.h"
#include "platform/services/LocalServiceFaults.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class Engine;
class SignInView;

// The game store stand-in. The signed-in account is remembered in the data folder
// (AccountFile, owner-only permissions) so a later run finds it signed in. Sign-in opens
// the sign-in overlay; confirming creates an account, cancelling fails with
// StoreError::LoginCancelled. Answers come from perFrame in a later frame.
class LocalGameStore : public EngineSystem, public GameStore {
public:
    static constexpr const char* AccountFile = "store_account.json";
    static constexpr float AnswerDelay = 0.1f;

    LocalGameStore(Engine& engine, std::filesystem::path dataDir);

    void initialize(const StoreConfig& config) override;
    void getCurrentUser(std::function<void(StoreResult<std::optional<StoreUser>>)> done) override;
    void loginWithPermissions(const std::vector<std::string>& permissions,
                              std::function<void(StoreResult<StoreUser>)> done) override;
    void fetchProfile(std::function<void(StoreResult<StoreProfile>)> done) override;
    void logout() override;

    // The sign-in overlay's buttons (false when no sign-in is open).
    bool confirmSignIn();
    bool cancelSignIn();
    bool signInOpen() const { return signInDone_ != nullptr; }

    void setView(SignInView* view) { view_ = view; }
    // The sign-in and time-out faults (the ad faults are the ad network's).
    void setFaults(const LocalServiceFaults& faults) { faults_ = faults; }
    bool initialized() const { return initialized_; }
    std::filesystem::path accountPath() const { return dataDir_ / AccountFile; }

    void perFrame(Engine& engine) override;

    // The account file's text: the remembered account, or nothing when it is not one.
    static std::optional<StoreUser> parseAccount(std::string_view text);
    static std::string accountText(const StoreUser& user);

private:
    std::optional<StoreUser> readAccount() const;
    bool writeAccount(const StoreUser& user) const;
    StoreError notInitialized() const;
    void closeSignIn();

    Engine& engine_;
    std::filesystem::path dataDir_;
    DeferredCalls calls_;
    bool initialized_ = false;
    SignInView* view_ = nullptr;
    LocalServiceFaults faults_;
    std::function<void(StoreResult<StoreUser>)> signInDone_;
};

} // namespace engine
