/*
 * Checks how a minor's playing hours are judged and how simulated service faults and that rule are
 * read from environment variables. Rules are built from an age text and an hours text, then asked
 * about fixed local times, so no result depends on the real clock. The environment test passes in
 * a lookup backed by a map and refills that map between reads. A rejected value shows as a false
 * result plus a message in the error string.
 */
#include "platform/services/LocalServices.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using engine::LocalDateTime;
using engine::LocalServiceEnvironment;
using engine::PlayTimeRule;

// Monday is 0 and Sunday 6. 1 January 1970 is a Thursday and gives 3; the day before it, a day
// count of -1, must still give 2 and not a negative number.
TEST(PlayTimeRule, WeekdaysFollowTheCalendar) {
    struct Case {
        LocalDateTime t;
        int weekday;
    } cases[] = {{{1970, 1, 1, 0, 0, 0}, 3},  {{2026, 1, 1, 12, 0, 0}, 3}, {{2026, 1, 2, 23, 59, 59}, 4},
                 {{2026, 1, 4, 0, 0, 0}, 6},  {{2026, 1, 5, 0, 0, 0}, 0},  {{2024, 2, 29, 8, 0, 0}, 3},
                 {{1969, 12, 31, 23, 0, 0}, 2}};
    for (const Case& c : cases) EXPECT_EQ(PlayTimeRule::weekday(c.t), c.weekday) << c.t.toString();
}

TEST(PlayTimeRule, AMinorPlaysOnlyInTheAllowedHoursAndAnAdultAlways) {
    std::string error;
    // A null hours text selects the default window, which hoursText() prints below as Friday to
    // Sunday, 20:00-21:00.
    auto minor = PlayTimeRule::parse("15", nullptr, error);
    auto adult = PlayTimeRule::parse("18", nullptr, error);
    auto unset = PlayTimeRule::parse(nullptr, nullptr, error);
    ASSERT_TRUE(minor && adult && unset) << error;
    struct Case {
        LocalDateTime t;
        bool minorMay;
    } cases[] = {
        {{2026, 1, 2, 20, 0, 0}, true},    // Friday 20:00
        {{2026, 1, 2, 20, 59, 59}, true},  // the last second of the hour
        {{2026, 1, 2, 21, 0, 0}, false},   // its end
        {{2026, 1, 2, 19, 59, 59}, false}, // before it
        {{2026, 1, 4, 20, 30, 0}, true},   // Sunday
        {{2026, 1, 5, 20, 30, 0}, false},  // Monday
        {{2026, 1, 1, 12, 0, 0}, false},   // the default headless clock, a Thursday noon
    };
    for (const Case& c : cases) {
        EXPECT_EQ(minor->allows(c.t), c.minorMay) << c.t.toString();
        EXPECT_TRUE(adult->allows(c.t));
        EXPECT_TRUE(unset->allows(c.t));
    }
    // The end hour is exclusive: "daily 8-22" admits noon on a Thursday but refuses 22:00:00.
    auto daily = PlayTimeRule::parse("9", "daily 8-22", error);
    ASSERT_TRUE(daily) << error;
    EXPECT_TRUE(daily->allows({2026, 1, 1, 12, 0, 0}));
    EXPECT_FALSE(daily->allows({2026, 1, 1, 22, 0, 0}));
    EXPECT_EQ(minor->hoursText(), "fri,sat,sun 20:00-21:00");
    EXPECT_EQ(daily->hoursText(), "daily 08:00-22:00");
}

TEST(LocalServiceEnvironment, ReadsFaultsAndRuleAndNamesABadValue) {
    std::map<std::string, std::string> vars;
    // Captures vars by reference, so assigning a new map changes what the next read sees. The
    // returned pointer lasts only until that entry changes.
    auto getenv = [&](const char* name) -> const char* {
        auto it = vars.find(name);
        return it == vars.end() ? nullptr : it->second.c_str();
    };
    std::string error;
    auto none = LocalServiceEnvironment::read(getenv, error);
    ASSERT_TRUE(none) << error;
    EXPECT_FALSE(none->faults.adLoad || none->faults.adVideo || none->faults.signInRefused || none->faults.storeTimeout);
    EXPECT_FALSE(none->playTime.minor());

    vars = {{"HOPSPIRE_SERVICE_FAULTS", "ad-video, sign-in-refused,timeout"}, {"HOPSPIRE_ACCOUNT_AGE", "12"}};
    auto some = LocalServiceEnvironment::read(getenv, error);
    ASSERT_TRUE(some) << error;
    // The single word "timeout" sets both the ad and the store timeout, and the space after a
    // comma is tolerated.
    EXPECT_TRUE(some->faults.adVideo && some->faults.signInRefused && some->faults.adTimeout && some->faults.storeTimeout);
    EXPECT_FALSE(some->faults.adLoad || some->faults.signInFailed);
    EXPECT_TRUE(some->playTime.minor());

    struct Bad {
        const char* variable;
        const char* value;
        const char* says;
    } bad[] = {
        {"HOPSPIRE_SERVICE_FAULTS", "ad-lod", "HOPSPIRE_SERVICE_FAULTS: unknown fault \"ad-lod\""},
        {"HOPSPIRE_ACCOUNT_AGE", "-3", "HOPSPIRE_ACCOUNT_AGE: \"-3\" is not an age"},
        {"HOPSPIRE_ACCOUNT_AGE", "twelve", "HOPSPIRE_ACCOUNT_AGE: \"twelve\""},
        {"HOPSPIRE_MINOR_HOURS", "fri 21-20", "HOPSPIRE_MINOR_HOURS: \"fri 21-20\" is not of the form"},
        {"HOPSPIRE_MINOR_HOURS", "friday 20-21", "HOPSPIRE_MINOR_HOURS: \"friday 20-21\""},
        {"HOPSPIRE_MINOR_HOURS", "sat 20-25", "HOPSPIRE_MINOR_HOURS"},
    };
    for (const Bad& b : bad) {
        vars = {{b.variable, b.value}};
        // Cleared so that a message left by the previous case cannot satisfy the check below.
        error.clear();
        EXPECT_FALSE(LocalServiceEnvironment::read(getenv, error)) << b.value;
        // rfind from position 0 can match only at the start, so the message must begin with the
        // variable's name.
        EXPECT_EQ(error.rfind(b.says, 0), 0u) << error;
    }
}

} // namespace
