#pragma once
#include <string>
#include <vector>

namespace engine {

// A named set of devices; bindings opt into a scheme by listing its binding group.
struct InputControlScheme {
    struct DeviceRequirement {
        std::string controlPath; // "<Keyboard>"
        bool isOptional = false;
        bool isOR = false;
    };
    std::string name;
    std::string bindingGroup;
    std::vector<DeviceRequirement> deviceRequirements;
};

} // namespace engine
