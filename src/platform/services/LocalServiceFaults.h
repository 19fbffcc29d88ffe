#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Failures the local stand-ins can be told to have, so each one the real services can have
// is played end to end: HOPSPIRE_SERVICE_FAULTS, a comma-separated list of the names below.
struct LocalServiceFaults {
    static constexpr const char* Variable = "HOPSPIRE_SERVICE_FAULTS";
    // Seconds of engine time a request waits before it times out.
    static constexpr float TimeoutSeconds = 5.0f;

    bool adLoad = false;        // "ad-load": every ad load fails (no fill)
    bool adVideo = false;       // "ad-video": every shown video breaks off after a second
    bool adTimeout = false;     // "ad-timeout": ad loads time out
    bool signInRefused = false; // "sign-in-refused": the store refuses the confirmed sign-in
    bool signInFailed = false;  // "sign-in-failed": the sign-in fails at once, outside the store's own errors
    bool storeTimeout = false;  // "store-timeout": the store's requests time out

    // The names above, "timeout" for both time-outs, or empty for none. On an unknown name:
    // nothing, and `error` names it with the known ones.
    static std::optional<LocalServiceFaults> parse(std::string_view list, std::string& error);
};

} // namespace engine
