// Any bytes are either settings or refused with "<file>: <JSON path>: <reason>". A shipped
// file never supplies the client token, whatever it holds.
#include "platform/services/ServiceSettings.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto settings = engine::ServiceSettings::parse(text, "services.json", &error);
    if (!settings) {
        if (error.rfind("services.json: /", 0) != 0) __builtin_trap();
        return 0;
    }
    if (!error.empty() || !settings->clientToken.empty()) __builtin_trap();
    if (settings->adSlots.lift.size() != 9 || settings->serverUrl.rfind("https://", 0) != 0) __builtin_trap();
    return 0;
}
