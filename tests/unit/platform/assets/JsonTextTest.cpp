/*
 * Compares the engine's JSON text functions with the nlohmann library, used here as the reference
 * for values, key order and repeated keys. The same inputs go through the sorted and the
 * insertion-ordered document types, because the parser serves both. Two shortcuts are held to the
 * longer way round: the text check must agree with a real parse, and the ordered copy must match a
 * dump that is parsed again. The nesting limit and the error wording are the engine's own and are
 * pinned here.
 */
#include "platform/assets/JsonText.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <string>

namespace {

using nlohmann::json;
using nlohmann::ordered_json;

// The builder must give exactly the document the library's own parser gives.
TEST(JsonText, BuildsTheSameDocumentAsTheLibrary) {
    // 18446744073709551615 is 2^64 - 1, the largest unsigned 64-bit value, which a signed or
    // floating path would not keep.
    const char* docs[] = {
        "null", "true", "-12", "18446744073709551615", "1.5e3", "\"\\u00e9\\n\"", "[]", "{}",
        R"({"a": [1, {"b": [[], {}], "c": null}], "d": {"e": {"f": "g"}}, "h": [true, false, 2.5]})",
        R"([[[1], [2, [3]]], {"k": [{"l": {}}]}])",
    };
    for (const char* text : docs) {
        json got;
        std::string error;
        ASSERT_TRUE(engine::parseJsonText(text, got, error)) << text << ": " << error;
        EXPECT_EQ(got, json::parse(text)) << text;
        ordered_json ordered;
        ASSERT_TRUE(engine::parseJsonText(text, ordered, error)) << text;
        // Comparing dumps makes key order count as well as the values.
        EXPECT_EQ(ordered.dump(), ordered_json::parse(text).dump()) << text;
    }
}

TEST(JsonText, ARepeatedKeyKeepsTheLastValueAndOrderedKeysKeepTheirFirstPlace) {
    const std::string text = R"({"b": 1, "a": {"x": 1}, "b": 2, "c": 3, "a": [4]})";
    json plain;
    ordered_json ordered;
    std::string error;
    ASSERT_TRUE(engine::parseJsonText(text, plain, error));
    ASSERT_TRUE(engine::parseJsonText(text, ordered, error));
    EXPECT_EQ(plain, json::parse(text));
    // b was seen first and keeps the first place with its later value 2; a keeps the second place,
    // though its object was replaced by an array; c stays last.
    EXPECT_EQ(ordered.dump(), R"({"b":2,"a":[4],"c":3})");
    EXPECT_EQ(ordered.dump(), ordered_json::parse(text).dump());
}

TEST(JsonText, NestingIsBoundedAtTwoHundredFiftySixLevels) {
    // Builds n opening brackets followed by n closing ones, which is n levels of arrays.
    auto nested = [](int levels) { return std::string(levels, '[') + std::string(levels, ']'); };
    json doc;
    std::string error;
    EXPECT_TRUE(engine::parseJsonText(nested(256), doc, error)) << error;
    EXPECT_FALSE(engine::parseJsonText(nested(257), doc, error));
    EXPECT_EQ(error, "nested deeper than 256 levels");
    ordered_json ordered;
    // Objects count towards the depth too: one object around 300 arrays is 301 levels. This also
    // covers the limit for the ordered type.
    EXPECT_FALSE(engine::parseJsonText("{\"a\":" + nested(300) + "}", ordered, error));
}

TEST(JsonText, ASyntaxErrorNamesLineAndColumnAndLeavesTheOutputAlone) {
    // Holds content beforehand, so a parser that cleared or partly filled its output on failure
    // would be caught.
    json doc = {{"kept", true}};
    std::string error;
    EXPECT_FALSE(engine::parseJsonText("{\n  \"a\": [1,\n  }", doc, error));
    // The third line is two spaces and a closing brace, so the brace that cannot follow the comma
    // stands in column 3.
    EXPECT_NE(error.find("line 3, column 3"), std::string::npos) << error;
    // The library's exception tag must not show through in the message.
    EXPECT_EQ(error.find("[json.exception"), std::string::npos) << error;
    EXPECT_EQ(doc, (json{{"kept", true}}));
    for (const char* bad : {"", "[1,]", "{\"a\" 1}", "1e999", "[1] 2", "\"\\ud800\""}) {
        EXPECT_FALSE(engine::parseJsonText(bad, doc, error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}

TEST(JsonText, ManyMemberObjectsAllArrive) {
    // Large objects of objects (the shape of a big catalog) in both flavours.
    std::string text = "{";
    // Each member is an object holding its own index, such as "k7":{"v":7}; the comma is left out
    // before the first.
    for (int i = 0; i < 5000; ++i) text += (i ? "," : "") + std::string("\"k") + std::to_string(i) + "\":{\"v\":" + std::to_string(i) + "}";
    text += "}";
    json plain;
    ordered_json ordered;
    std::string error;
    ASSERT_TRUE(engine::parseJsonText(text, plain, error));
    ASSERT_TRUE(engine::parseJsonText(text, ordered, error));
    ASSERT_EQ(plain.size(), 5000u);
    ASSERT_EQ(ordered.size(), 5000u);
    EXPECT_EQ(plain["k4999"]["v"], 4999);
    // Insertion order puts k4999 last. In text order k999 would come last, so these two ends show
    // that keys were not sorted.
    EXPECT_EQ(ordered.begin().key(), "k0");
    EXPECT_EQ((--ordered.end()).key(), "k4999");
}

// Equal in type as well as value: the library's == takes 1 and 1u (and 1.0) for the same.
void expectSameTree(const ordered_json& got, const ordered_json& want, const std::string& at = "") {
    // A fatal check leaves only this call, so a mismatch in one member does not stop the
    // comparison of its siblings. It also guards the branches below, which look at the type of one
    // side only.
    ASSERT_EQ(got.type(), want.type()) << "at " << (at.empty() ? "/" : at) << ": " << got << " against " << want;
    if (got.is_object()) {
        // Equal sizes are needed first: the loop is bounded by the wanted tree while the other
        // iterator merely keeps pace.
        ASSERT_EQ(got.size(), want.size()) << at;
        auto g = got.begin();
        for (auto w = want.begin(); w != want.end(); ++w, ++g) {
            ASSERT_EQ(g.key(), w.key()) << at;
            expectSameTree(g.value(), w.value(), at + "/" + w.key());
        }
    } else if (got.is_array()) {
        ASSERT_EQ(got.size(), want.size()) << at;
        for (std::size_t i = 0; i < got.size(); ++i) expectSameTree(got[i], want[i], at + "/" + std::to_string(i));
    } else if (got.is_number_float()) {
        // Zero and negative zero compare equal, so the sign is checked separately.
        EXPECT_EQ(std::signbit(got.get<double>()), std::signbit(want.get<double>())) << at;
        EXPECT_EQ(got.get<double>(), want.get<double>()) << at;
    } else {
        EXPECT_EQ(got, want) << at;
    }
}

// What a tower map's tree becomes without its text: exactly what writing it out and reading
// it back gives.
TEST(JsonText, AnOrderedCopyIsWhatTheTextRoundTripGives) {
    // The values are ones a round trip can alter: NaN and infinity are dumped as null, and a
    // signed 0 is read back as unsigned. 3.0 must stay a float and -0.0 must keep its sign.
    json doc = {{"zeta", 1}, {"alpha", {{"b", -2}, {"a", 0}}}, {"mid", {1u, -0.0, 0.1, 1e300, 3.0, "é\n\"", nullptr}},
                {"flags", {true, false}}, {"big", 18446744073709551615ull}, {"empty", json::object()},
                {"none", json::array()}, {"nan", std::nan("")}, {"inf", -HUGE_VAL}};
    // Written out it is just 5, which the parser reads as unsigned, so the copy has to change the
    // number's type to match.
    doc["int"] = static_cast<std::int64_t>(5); // a signed integer that is not negative
    ASSERT_TRUE(doc["int"].is_number_integer());
    expectSameTree(engine::toOrderedJson(doc), ordered_json::parse(doc.dump()));
    // The dump shows the order of members at each level, which the copy must take over from the
    // sorted document.
    EXPECT_EQ(engine::toOrderedJson(doc).dump(), doc.dump());
    EXPECT_EQ(engine::toOrderedJson(doc).begin().key(), "alpha") << "members in sorted order, as dumped";
}

// The check without a document says what the parse says, line for line.
TEST(JsonText, CheckingAgreesWithParsing) {
    // One level past the limit; wrapped in an object in the list below it makes 258. The 256-level
    // text must still pass.
    const std::string deep = std::string(257, '[') + std::string(257, ']');
    const std::string justDeepEnough = std::string(256, '[') + std::string(256, ']');
    const std::string texts[] = {"{}", "[]", "7", "\"s\"", R"({"a": [1, {"b": null}]})", "", "[1,]", "{\"a\" 1}",
                                 "1e999", "[1] 2", "\"\\ud800\"", "{\n  \"a\": [1,\n  }", deep, justDeepEnough,
                                 "{\"a\":" + deep + "}"};
    for (const std::string& text : texts) {
        json doc;
        std::string parseError, checkError;
        const bool parsed = engine::parseJsonText(text, doc, parseError);
        bool object = false;
        EXPECT_EQ(engine::checkJsonText(text, checkError, &object), parsed) << text;
        // On success too, both must leave the same error text.
        EXPECT_EQ(checkError, parseError) << text;
        // Whether the root is an object is compared only when the text parsed; after a failure the
        // flag is not looked at.
        if (parsed) {
            EXPECT_EQ(object, doc.is_object()) << text;
        }
    }
}

} // namespace
