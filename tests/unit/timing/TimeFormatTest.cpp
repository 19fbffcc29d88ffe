/*
 * Pins down the exact text of the duration formats, the conversion of units to seconds and the
 * timestamps of universal times. Each group is a table of inputs and expected results. One small
 * wrapper picks the formatter from an enum, so that four formats share a table, including its rows
 * for negative, huge and NaN input.
 */
#include "platform/core/LocalDateTime.h"
#include "timing/StrTool.h"
#include "timing/TimeUtility.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace hopspire;

namespace {

TEST(StrTool, SedMinTime) {
    // Division goes toward zero and both parts keep the sign. 3725 is 62 * 60 + 5, and the hours
    // are not split off. The lowest int is -35791394 * 60 - 8; it cannot be negated first, since
    // its positive value does not fit.
    const std::vector<std::pair<std::int32_t, std::string>> cases = {
        {0, "00:00"},   {59, "00:59"},    {60, "01:00"},     {3725, "62:05"},
        {6000, "100:00"}, {-65, "-01:-05"}, {-5, "00:-05"},
        {std::numeric_limits<std::int32_t>::min(), "-35791394:-08"},
    };
    for (const auto& [sed, text] : cases) EXPECT_EQ(StrTool::sedMinTime(sed), text) << sed;
}

enum class Format { Standard, MS, HMSF, MSF };

struct FormatCase {
    Format format;
    float seconds;
    const char* expected;
};

std::string format(Format f, float s) {
    switch (f) {
    case Format::Standard: return TimeUtility::ToStandardTimeFormat(s);
    case Format::MS: return TimeUtility::ToMSTimeFormat(s);
    case Format::HMSF: return TimeUtility::ToHMSFTimeFormat(s);
    case Format::MSF: return TimeUtility::ToMSFTimeFormat(s);
    }
    // Reached only by a value outside the enum; the empty text then matches no row.
    return {};
}

TEST(TimeUtility, DurationFormats) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The pinned rows follow from 2147483647. As seconds it is 596523 h, 14 min and 7 s. The
    // formats with a fraction pin milliseconds instead: 2147483 s and 647 ms, which is 596 h, 31
    // min and 23 s.
    const std::vector<FormatCase> cases = {
        {Format::Standard, 3661.9f, "01:01:01"}, // fraction dropped, not rounded
        {Format::Standard, 0.0f, "00:00:00"},
        {Format::Standard, 360000.0f, "100:00:00"},
        {Format::Standard, -3661.0f, "-01:-01:-01"},
        {Format::Standard, -0.9f, "00:00:00"}, // toward zero, not down
        {Format::MS, 3600.0f, "60:00"},
        {Format::MS, 61.99f, "01:01"},
        {Format::HMSF, 1.5f, "00:00:01:500"},
        {Format::HMSF, 3723.004f, "01:02:03:004"},
        {Format::HMSF, -1.5f, "00:00:-01:-500"},
        {Format::MSF, 3725.25f, "02:05:250"}, // the hour is dropped
        {Format::MSF, 0.007f, "00:00:007"},
        {Format::MSF, -61.5f, "-01:-01:-500"},
        // Beyond the 32-bit range: pinned to its ends; NaN counts as zero.
        {Format::Standard, inf, "596523:14:07"},
        {Format::Standard, -inf, "-596523:-14:-08"},
        {Format::Standard, 1e20f, "596523:14:07"},
        {Format::Standard, nan, "00:00:00"},
        {Format::MS, nan, "00:00"},
        {Format::HMSF, 3e6f, "596:31:23:647"}, // 3e9 ms does not fit: pinned
        {Format::MSF, inf, "31:23:647"},
    };
    for (const auto& tc : cases)
        EXPECT_EQ(format(tc.format, tc.seconds), tc.expected)
            << "format " << static_cast<int>(tc.format) << " of " << tc.seconds;
}

TEST(TimeUtility, Convert2Seconds) {
    // The unit cast from 9 is not a known one, and its value must come back unchanged.
    const struct {
        float v;
        TimeUnit unit;
        float expected;
    } cases[] = {
        {1500.0f, TimeUnit::Millsecond, 1.5f}, {7.0f, TimeUnit::Second, 7.0f},
        {2.5f, TimeUnit::Minute, 150.0f},      {2.0f, TimeUnit::Hour, 7200.0f},
        {2.0f, TimeUnit::Day, 172800.0f},      {3.0f, static_cast<TimeUnit>(9), 3.0f},
        {-1.0f, TimeUnit::Day, -86400.0f},
    };
    for (const auto& tc : cases)
        EXPECT_FLOAT_EQ(TimeUtility::Convert2Seconds(tc.v, tc.unit), tc.expected)
            << static_cast<int>(tc.unit);
}

TEST(TimeUtility, GetTimestampOfUniversalTimes) {
    EXPECT_EQ(TimeUtility::GetTimestamp({1970, 1, 1, 0, 0, 0}), 0.0);
    // The result is in milliseconds: one day and one second are 86401 s. Whole numbers of this
    // size are exact in a double, so plain equality is fine.
    EXPECT_EQ(TimeUtility::GetTimestamp({1970, 1, 2, 0, 0, 1}), 86401000.0);
    // 10957 days up to the year 2000, then 31 + 29, make 11017 days of 86400 s.
    EXPECT_EQ(TimeUtility::GetTimestamp({2000, 3, 1, 0, 0, 0}), 951868800000.0); // after a leap day
    EXPECT_EQ(TimeUtility::GetTimestamp({1969, 12, 31, 23, 59, 59}), -1000.0);
}

} // namespace
