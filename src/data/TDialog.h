#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace hopspire {

// One of the companion's taunting lines: one per floor of the tower.
struct TDialog {
    std::int32_t id = 0;
    std::int32_t floor = 0;
    std::string text;

    // The whole compiled-in table, in order.
    static std::vector<TDialog> create();

    bool operator==(const TDialog&) const = default;
};

} // namespace hopspire
