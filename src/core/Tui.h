#pragma once
#include <string>

namespace hopspire {

// Loose UI template tags.
struct Tui {
    static inline const std::string Dialog = "Dialog";
};

} // namespace hopspire
