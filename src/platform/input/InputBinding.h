#pragma once
#include <string>
#include <string_view>

namespace engine {

// One binding of an action to a control path such as "<Touchscreen>/Press". Also used as
// a mask: empty fields match anything.
struct InputBinding {
    std::string name;
    std::string id;
    std::string path;
    std::string interactions;
    std::string processors;
    std::string groups; // binding groups (control scheme names) separated by ';'
    std::string action; // name or id of the action it belongs to
    bool isComposite = false;
    bool isPartOfComposite = false;

    // True when `group` is one of this binding's groups.
    bool inGroup(std::string_view group) const;
    // The device part of the path without brackets ("Touchscreen"), empty when none.
    std::string device() const;
    // Whether this binding passes `mask` (every non-empty field of the mask must agree;
    // groups agree when they share one group).
    bool matches(const InputBinding& mask) const;
};

} // namespace engine
