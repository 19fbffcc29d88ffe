#pragma once
#include "platform/services/Secret.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace engine {

// Settings of the outside services. Everything but the client token ships with the build
// (assets/settings/services.json); the token comes from the environment or a file outside
// the repository and is never logged, shown or written.
struct ServiceSettings {
    static constexpr const char* TokenVariable = "HOPSPIRE_CLIENT_TOKEN";

    struct AdSlots {
        std::string lift;      // rewarded slot of the lift offer
        std::string quickBack; // rewarded slot of the return offers (also the start-up preload)
    } adSlots;
    std::string clientId;
    std::string serverUrl;
    std::string analyticsKey;
    std::string analyticsChannel;
    Secret clientToken; // empty when none was found (the local stand-ins run without one)

    // Reads the shipped settings file. On a bad file: nothing, and `error` (if given) says
    // "<file>: <JSON path>: <what is wrong>".
    static std::optional<ServiceSettings> loadFile(const std::filesystem::path& file, std::string* error = nullptr);
    static std::optional<ServiceSettings> parse(const std::string& text, const std::string& fileName,
                                                std::string* error = nullptr);

    // Where the token is looked for, in order: the variable, an explicit file, the user's
    // config file ($XDG_CONFIG_HOME/hopspire/token, else ~/.config/hopspire/token).
    struct TokenSources {
        std::function<const char*(const char*)> getenv; // std::getenv when empty
        std::filesystem::path file;
    };
    // Finds the token; when there is none (or it is malformed) writes one warning line naming
    // the variable, never a value. Returns an empty Secret when none is usable.
    static Secret findClientToken(const TokenSources& sources = {});
    static std::filesystem::path defaultTokenFile(const std::function<const char*(const char*)>& getenv);

    // Loads the file and the token, logging an error line for a bad file.
    static std::optional<ServiceSettings> load(const std::filesystem::path& file, const TokenSources& sources = {});
};

} // namespace engine
