#pragma once
#include <string>

namespace engine {

// Why a store operation failed. `fromStore` marks the store's own error, which carries a
// code; other failures (e.g. the service not started) only have a message.
struct StoreError {
    bool fromStore = true;
    int code = 0;
    std::string message;

    // The player closed the sign-in without signing in.
    static constexpr int LoginCancelled = 80002;
    // Codes of the local store for failures a real store reports its own way.
    static constexpr int NotInitialized = 80100;
    static constexpr int NotSignedIn = 80101;
    static constexpr int SignInBusy = 80102;
    static constexpr int SignInRefused = 80103;
    static constexpr int NetworkTimeout = 80105;
};

} // namespace engine
