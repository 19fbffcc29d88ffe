/*
 * Names the units a duration can be given in before conversion to seconds.
 */
#pragma once
#include <cstdint>

namespace hopspire {

enum class TimeUnit : std::int32_t { Millsecond = 0, Second = 1, Minute = 2, Hour = 3, Day = 4 };

} // namespace hopspire
