#pragma once
#include "platform/services/Secret.h"
#include "platform/services/StoreResult.h"
#include "platform/services/StoreUser.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine {

enum class StoreRegion { MainlandChina, Global };

struct StoreConfig {
    std::string clientId;
    Secret clientToken;
    std::string serverUrl;
    StoreRegion region = StoreRegion::MainlandChina;
};

// The game store's account service. Every answer arrives later on the main thread, never
// inside the call. Found with engine.system<engine::GameStore>().
class GameStore {
public:
    virtual ~GameStore() = default;
    virtual void initialize(const StoreConfig& config) = 0;
    // The account still signed in (from this or an earlier run), or none.
    virtual void getCurrentUser(std::function<void(StoreResult<std::optional<StoreUser>>)> done) = 0;
    // Shows the store's sign-in; fails with StoreError::LoginCancelled when the player cancels.
    virtual void loginWithPermissions(const std::vector<std::string>& permissions,
                                      std::function<void(StoreResult<StoreUser>)> done) = 0;
    virtual void fetchProfile(std::function<void(StoreResult<StoreProfile>)> done) = 0;
    virtual void logout() = 0;
};

} // namespace engine
