/*
 * Turns float seconds into padded clock strings, and converts units and calendar moments. The
 * formatters pin their input to a 32-bit integer with ToInt32, split it by division and remainder,
 * and pass each field to PadField. No state is kept between calls.
 */
#include "timing/TimeUtility.h"

#include "platform/core/LocalDateTime.h"

#include <cmath>
#include <limits>

namespace hopspire {

float TimeUtility::Convert2Seconds(float v, TimeUnit timeUnit) {
    switch (timeUnit) {
    case TimeUnit::Millsecond: return v * 0.001f;
    case TimeUnit::Second: return v;
    case TimeUnit::Minute: return v * 60.0f;
    case TimeUnit::Hour: return v * 3600.0f;
    case TimeUnit::Day: return v * 3600.0f * 24.0f;
    }
    // Reached only by a value outside the enum, which counts as seconds.
    return v;
}

double TimeUtility::GetTimestamp(const engine::LocalDateTime& utc) {
    return static_cast<double>(utc.toEpochSeconds()) * 1000.0;
}

std::int32_t TimeUtility::ToInt32(float v) {
    if (std::isnan(v)) return 0;
    // Both ends are exact floats: -2^31 and 2^31.
    if (v < -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
    // The test includes 2^31 itself because the largest 32-bit integer, 2147483647, has no exact
    // float.
    if (v >= 2147483648.0f) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(v);
}

std::string TimeUtility::PadField(std::int64_t value, int width) {
    const bool negative = value < 0;
    // The 64-bit parameter lets even the smallest 32-bit value be negated. With width 2, -5
    // becomes "5", then "05", then "-05".
    std::string digits = std::to_string(negative ? -value : value);
    if (static_cast<int>(digits.size()) < width) digits.insert(0, width - digits.size(), '0');
    return negative ? "-" + digits : digits;
}

std::string TimeUtility::ToStandardTimeFormat(float seconds) {
    const std::int32_t s = ToInt32(seconds);
    return PadField(s / 3600, 2) + ":" + PadField(s % 3600 / 60, 2) + ":" + PadField(s % 3600 % 60, 2);
}

std::string TimeUtility::ToMSTimeFormat(float seconds) {
    const std::int32_t s = ToInt32(seconds);
    return PadField(s / 60, 2) + ":" + PadField(s % 60, 2);
}

std::string TimeUtility::ToHMSFTimeFormat(float seconds) {
    // Pinning happens after scaling, so the longest duration shown is 2147483647 ms,
    // "596:31:23:647".
    const std::int32_t ms = ToInt32(seconds * 1000.0f);
    const std::int32_t r = ms % 3600000 % 60000;
    return PadField(ms / 3600000, 2) + ":" + PadField(ms % 3600000 / 60000, 2) + ":" + PadField(r / 1000, 2) +
           ":" + PadField(r % 1000, 3);
}

std::string TimeUtility::ToMSFTimeFormat(float seconds) {
    // 3725.5 seconds is 3725500 ms; dropping the whole hour leaves 125500, printed as "02:05:500".
    const std::int32_t m = ToInt32(seconds * 1000.0f) % 3600000;
    return PadField(m / 60000, 2) + ":" + PadField(m % 60000 / 1000, 2) + ":" + PadField(m % 60000 % 1000, 3);
}

} // namespace hopspire
