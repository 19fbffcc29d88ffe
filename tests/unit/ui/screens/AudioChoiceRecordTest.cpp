/*
 * Checks two independent things: the optional audio-choice flag as it passes through the JSON form
 * of SaveData, and the text SetLayer makes from numbers. The first test writes a record out, reads
 * it back, then edits the JSON to imitate older and malformed records. One base record feeds all
 * of these steps, and the error string is reused between them.
 */
#include "data/SaveData.h"
#include "ui/SetLayer.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace {

using hopspire::SaveData;
using nlohmann::json;

// The stored form must tell "never chosen" apart while older records keep loading.
TEST(AudioChoiceRecord, ChoiceIsStoredAndOlderRecordsLoadAsNeverChosen) {
    SaveData r;
    EXPECT_FALSE(r.GlobalSetting().isAudioChosen);
    // The two off flags get opposite values, so a mix-up between them would show after the round
    // trip.
    r.GlobalSetting().isAudioChosen = true;
    r.GlobalSetting().isMusicOff = false;
    r.GlobalSetting().isSoundOff = true;
    std::string error;
    auto back = SaveData::fromJson(r.toJsonText(), error);
    ASSERT_TRUE(back) << error;
    EXPECT_TRUE(back->GlobalSetting().isAudioChosen);
    EXPECT_FALSE(back->GlobalSetting().isMusicOff);
    EXPECT_TRUE(back->GlobalSetting().isSoundOff);

    json older = r.toJson();
    older["_setting"].erase("isAudioChosen");
    auto old = SaveData::fromJson(older.dump(), error);
    ASSERT_TRUE(old) << error;
    EXPECT_FALSE(old->GlobalSetting().isAudioChosen);

    struct Bad {
        const char* name;
        json value;
    };
    // A present key must be a real boolean: 1 is not taken as true, and null is not the same as
    // leaving the key out.
    for (const Bad& b : {Bad{"number", 1}, Bad{"text", "yes"}, Bad{"null", nullptr}}) {
        SCOPED_TRACE(b.name);
        json bad = r.toJson();
        bad["_setting"]["isAudioChosen"] = b.value;
        EXPECT_FALSE(SaveData::isValidJson(bad.dump(), error));
        EXPECT_NE(error.find("_setting.isAudioChosen"), std::string::npos) << error;
    }
    json unknown = r.toJson();
    unknown["_setting"]["isAudioPicked"] = true;
    EXPECT_FALSE(SaveData::isValidJson(unknown.dump(), error)) << "strictness is kept for other names";
}

TEST(SettingsNumberText, WholeHeightsPrintWithoutDecimals) {
    struct Case {
        float value;
        const char* text;
    };
    // 0.1f has no exact binary form, so this case demands the short text rather than the stored
    // digits.
    for (const Case& c : {Case{0, "0"}, Case{350, "350"}, Case{-12, "-12"}, Case{12.5f, "12.5"}, Case{0.1f, "0.1"}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(hopspire::SetLayer::numberText(c.value), c.text);
    }
}

} // namespace
