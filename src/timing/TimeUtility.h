#pragma once
#include "timing/TimeUnit.h"

#include <cstdint>
#include <string>

namespace engine {
struct LocalDateTime;
}

namespace hopspire {

// Duration formats, unit conversion and time stamps. All arithmetic is on 32-bit integers
// with C++ division (truncation toward zero, remainder takes the dividend's sign); a
// negative field prints as "-" followed by its zero-padded digits ("-01").
//
// Float seconds are first truncated toward zero to 32 bits (see ToInt32): NaN counts as 0
// and values beyond the 32-bit range are pinned to its ends, so infinities and huge
// durations format as the largest (or smallest) representable one instead of wrapping.
struct TimeUtility {
    static float Convert2Seconds(float v, TimeUnit timeUnit);

    // Milliseconds since 1970-01-01 00:00:00, with `utc` read as universal time. The engine's
    // clock carries no time zone, so the caller hands in the moment already in universal
    // time; whole seconds, so the result is a whole number of milliseconds. Fields are not
    // range-checked: the calendar arithmetic rolls them over (hour 24 is the next day).
    static double GetTimestamp(const engine::LocalDateTime& utc);

    static std::string ToStandardTimeFormat(float seconds); // "hh:mm:ss"
    static std::string ToMSTimeFormat(float seconds);       // "mm:ss", minutes not wrapped
    static std::string ToHMSFTimeFormat(float seconds);     // "hh:mm:ss:fff"
    static std::string ToMSFTimeFormat(float seconds);      // "mm:ss:fff", whole hours dropped

    // Truncation toward zero without undefined behaviour: NaN gives 0, out-of-range values
    // the nearest end of the 32-bit range.
    static std::int32_t ToInt32(float v);
    // At least `width` digits, zero-padded, after a "-" for negative values.
    static std::string PadField(std::int64_t value, int width);
};

} // namespace hopspire
