#pragma once
#include <cstdint>
#include <string>

namespace hopspire {

struct StrTool {
    // Whole seconds as "mm:ss"; minutes are not wrapped at 60 (3725 gives "62:05"). A
    // negative field keeps its sign before the padded digits ("-01:-05").
    static std::string sedMinTime(std::int32_t sed);
};

} // namespace hopspire
