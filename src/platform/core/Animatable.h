#pragma once
#include <string_view>

namespace engine {

// A component whose properties animation clips may drive by name ("color.a", "sprite",
// "localScale.x", ...). Returns false for a property it does not have.
class Animatable {
public:
    virtual ~Animatable() = default;
    virtual bool setAnimatedFloat(std::string_view property, float value) { return false; }
    virtual bool setAnimatedString(std::string_view property, std::string_view value) { return false; }
};

} // namespace engine
