/*
 * Decides whether a player may play at a given local time and converts the rule from and to text.
 * parse starts from the default rule and overwrites just the parts that are given; allows combines
 * the weekday with a half-open hour window.
 */
#include "platform/services/PlayTimeRule.h"

#include <algorithm>
#include <cstdio>
#include <regex>

namespace engine {

namespace {
constexpr const char* DayNames[7] = {"mon", "tue", "wed", "thu", "fri", "sat", "sun"};
}

int PlayTimeRule::weekday(const LocalDateTime& t) {
    // 1970-01-01 was a Thursday.
    std::int64_t days = t.toEpochSeconds() / 86400;
    // Division rounds toward zero, so times before 1970 that aren't on midnight need one day less:
    // -1 second gives day -1, and (-1 + 3) % 7 is 2, Wednesday.
    if (t.toEpochSeconds() < 0 && t.toEpochSeconds() % 86400 != 0) --days;
    // Day 0 plus 3 is Thursday's index. Adding 7 keeps the index from being negative, e.g. day -4
    // gives 6, Sunday.
    return static_cast<int>(((days + 3) % 7 + 7) % 7);
}

bool PlayTimeRule::allows(const LocalDateTime& now) const {
    if (!minor()) return true;
    return days[static_cast<std::size_t>(weekday(now))] && now.hour >= fromHour && now.hour < toHour;
}

std::string PlayTimeRule::hoursText() const {
    std::string out;
    if (std::all_of(days.begin(), days.end(), [](bool d) { return d; })) out = "daily";
    else for (int d = 0; d < 7; ++d)
        if (days[static_cast<std::size_t>(d)]) out += (out.empty() ? "" : ",") + std::string(DayNames[d]);
    char hours[32];
    std::snprintf(hours, sizeof hours, " %02d:00-%02d:00", fromHour, toHour);
    return out + hours;
}

std::optional<PlayTimeRule> PlayTimeRule::parse(const char* age, const char* hours, std::string& error) {
    PlayTimeRule rule;
    if (age && *age) {
        static const std::regex years(R"([0-9]{1,3})");
        // At most three digits get through, so stoi can't overflow or throw.
        if (!std::regex_match(age, years)) {
            error = std::string(AgeVariable) + ": \"" + age + "\" is not an age in whole years";
            return std::nullopt;
        }
        rule.accountAge = std::stoi(age);
    }
    if (hours && *hours) {
        static const std::regex form(R"(([a-z,]+) ([0-9]{1,2})-([0-9]{1,2}))");
        std::cmatch m;
        auto bad = [&] {
            error = std::string(HoursVariable) + ": \"" + hours +
                    "\" is not of the form DAYS FROM-TO, e.g. \"fri,sat,sun 20-21\" or \"daily 8-22\"";
            return std::nullopt;
        };
        if (!std::regex_match(hours, m, form)) return bad();
        // Clears the default days, so a given list replaces them rather than adding to them.
        rule.days.fill(false);
        const std::string list = m[1].str();
        if (list == "daily") {
            rule.days.fill(true);
        } else {
            std::size_t start = 0;
            while (start <= list.size()) {
                std::size_t end = list.find(',', start);
                if (end == std::string::npos) end = list.size();
                const std::string name = list.substr(start, end - start);
                start = end + 1;
                int found = -1;
                for (int d = 0; d < 7; ++d)
                    if (name == DayNames[d]) found = d;
                // Blank names fail too: unlike the fault list, "fri," is refused.
                if (found < 0) return bad();
                rule.days[static_cast<std::size_t>(found)] = true;
            }
        }
        rule.fromHour = std::stoi(m[2].str());
        rule.toHour = std::stoi(m[3].str());
        // 24 is allowed as an end so a window can reach midnight; 22-6 and 20-20 are refused, so a
        // parsed window can't cross midnight or be empty.
        if (rule.fromHour > 23 || rule.toHour > 24 || rule.fromHour >= rule.toHour) return bad();
    }
    return rule;
}

} // namespace engine
