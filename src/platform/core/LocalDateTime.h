#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// A calendar date and time of day without a time zone; the local clock of the device.
struct LocalDateTime {
    int year = 1970, month = 1, day = 1;
    int hour = 0, minute = 0, second = 0;

    // Seconds since 1970-01-01 00:00:00 of the same (zone-free) calendar.
    std::int64_t toEpochSeconds() const;
    static LocalDateTime fromEpochSeconds(std::int64_t seconds);
    // "YYYY-MM-DDTHH:MM:SS"; nothing when the text is not such a valid moment.
    static std::optional<LocalDateTime> parse(std::string_view text);
    std::string toString() const;
    // The device's wall clock, read once by the windowed app at start-up.
    static LocalDateTime systemNow();
    bool operator==(const LocalDateTime&) const = default;
};

} // namespace engine
