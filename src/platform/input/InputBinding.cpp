/*
 * Reads a binding's text fields to find its groups and device and to test it against a mask. Both
 * group tests walk the ';' list through one helper.
 */
#include "platform/input/InputBinding.h"

#include "platform/input/BindingText.h"

#include <algorithm>
#include <cctype>

namespace engine {

namespace {
// Empty pieces are skipped: "A;;B;" calls f with A and then B, so inGroup never finds an empty
// group name.
template <class F>
void forEachGroup(std::string_view groups, F&& f) {
    while (!groups.empty()) {
        auto cut = groups.find(';');
        std::string_view g = groups.substr(0, cut);
        if (!g.empty()) f(g);
        if (cut == std::string_view::npos) break;
        groups.remove_prefix(cut + 1);
    }
}
} // namespace

bool InputBinding::inGroup(std::string_view group) const {
    bool found = false;
    forEachGroup(groups, [&](std::string_view g) { found = found || g == group; });
    return found;
}

std::string InputBinding::device() const {
    if (path.size() < 2 || path[0] != '<') return {};
    auto close = path.find('>');
    if (close == std::string::npos) return {};
    // For "<Touchscreen>/Press" close is 12, so 11 characters from index 1 give "Touchscreen".
    return path.substr(1, close - 1);
}

bool InputBinding::matches(const InputBinding& mask) const {
    if (!mask.id.empty() && mask.id != id) return false;
    if (!mask.name.empty() && mask.name != name) return false;
    // Only the path ignores case; id, name and action must be equal exactly.
    if (!mask.path.empty() && !equalNoCase(mask.path, path)) return false;
    if (!mask.action.empty() && mask.action != action) return false;
    if (!mask.groups.empty()) {
        bool shared = false;
        forEachGroup(mask.groups, [&](std::string_view g) { shared = shared || inGroup(g); });
        if (!shared) return false;
    }
    return true;
}

} // namespace engine
