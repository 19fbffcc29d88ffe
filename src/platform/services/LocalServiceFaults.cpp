/*
 * Turns a comma-separated list of fault names into flags, trimming spaces around each name and
 * refusing the whole list at the first unknown one.
 */
#include "platform/services/LocalServiceFaults.h"

namespace engine {

std::optional<LocalServiceFaults> LocalServiceFaults::parse(std::string_view list, std::string& error) {
    LocalServiceFaults f;
    std::size_t start = 0;
    // The test is <= so that an empty list still passes through once, as one blank name. For
    // "ad-load, timeout" (16 characters) start goes 0, 8, 17 and the loop ends.
    while (start <= list.size()) {
        std::size_t end = list.find(',', start);
        if (end == std::string_view::npos) end = list.size();
        std::string_view name = list.substr(start, end - start);
        while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
        while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
        // Moved on before the blank-name skip, or a blank item would loop for ever.
        start = end + 1;
        if (name.empty()) continue;
        if (name == "ad-load") f.adLoad = true;
        else if (name == "ad-video") f.adVideo = true;
        else if (name == "ad-timeout") f.adTimeout = true;
        else if (name == "sign-in-refused") f.signInRefused = true;
        else if (name == "sign-in-failed") f.signInFailed = true;
        else if (name == "store-timeout") f.storeTimeout = true;
        else if (name == "timeout") f.adTimeout = f.storeTimeout = true;
        else {
            error = std::string(Variable) + ": unknown fault \"" + std::string(name) +
                    "\" (known: ad-load, ad-video, ad-timeout, sign-in-refused, sign-in-failed, store-timeout, timeout)";
            return std::nullopt;
        }
    }
    return f;
}

} // namespace engine
