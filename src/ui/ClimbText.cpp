/*
 * Turns seconds into display text. tenths and delta round to whole tenths first and then split
 * that integer, while clock drops the fraction.
 */
#include "ui/ClimbText.h"

#include "timing/StrTool.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace hopspire::ClimbText {

namespace {
// Tenths counted whole, so 59.96 s reads 01:00.0 rather than 00:60.0.
std::int64_t wholeTenths(float seconds) {
    const double t = std::fabs(static_cast<double>(seconds));
    // The cap keeps the product inside the range of llround; infinities and NaN count as 0.
    return std::isfinite(t) ? static_cast<std::int64_t>(std::llround(std::min(t, 1e9) * 10)) : 0;
}
} // namespace

std::string tenths(float seconds) {
    const std::int64_t t = wholeTenths(seconds);
    return fmt::format("{:02}:{:02}.{}", t / 600, t / 10 % 60, t % 10);
}

std::string delta(float seconds) {
    const std::int64_t t = wholeTenths(seconds);
    // The sign follows the rounded value: -0.04 s gives t = 0 and reads "+0.0", not "-0.0".
    const char sign = seconds < 0 && t > 0 ? '-' : '+';
    if (t < 600) return fmt::format("{}{}.{}", sign, t / 10, t % 10);
    return fmt::format("{}{}:{:02}.{}", sign, t / 600, t / 10 % 60, t % 10);
}

std::string clock(std::optional<float> seconds) {
    if (!seconds || !std::isfinite(*seconds)) return "--:--";
    return StrTool::sedMinTime(static_cast<std::int32_t>(std::min(*seconds, 2e9f)));
}

} // namespace hopspire::ClimbText
