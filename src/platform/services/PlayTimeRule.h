#pragma once
#include "platform/core/LocalDateTime.h"

#include <array>
#include <optional>
#include <string>

namespace engine {

// The play-time rule of the compliance stand-in, by the local clock. An adult may always
// play; a minor (under 18) only in the allowed hours, by default 20:00 to 21:00 on Fridays,
// Saturdays and Sundays. Set with HOPSPIRE_ACCOUNT_AGE (whole years; unset: an adult) and
// HOPSPIRE_MINOR_HOURS ("fri,sat,sun 20-21": days, or "daily", then the hours from-to).
struct PlayTimeRule {
    static constexpr const char* AgeVariable = "HOPSPIRE_ACCOUNT_AGE";
    static constexpr const char* HoursVariable = "HOPSPIRE_MINOR_HOURS";
    static constexpr int AdultAge = 18;

    std::optional<int> accountAge;
    std::array<bool, 7> days{false, false, false, false, true, true, true}; // Monday first
    int fromHour = 20;
    int toHour = 21; // the window is [fromHour, toHour)

    bool minor() const { return accountAge && *accountAge < AdultAge; }
    bool allows(const LocalDateTime& now) const;
    // "fri,sat,sun 20:00-21:00": what the refusal tells the player.
    std::string hoursText() const;

    // Either value may be null (unset). On a bad value: nothing, and `error` names the
    // variable and what it expects.
    static std::optional<PlayTimeRule> parse(const char* age, const char* hours, std::string& error);
    // 0 for Monday.
    static int weekday(const LocalDateTime& t);
};

} // namespace engine
