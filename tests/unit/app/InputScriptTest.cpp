/*
 * Tests how InputScript turns text with one JSON object per line into input actions, and how it
 * refuses bad text. A successful parse gives actions sorted by frame, which actionsAt then picks
 * out for a single frame. On failure the result tests false and the error string carries the
 * reason, led for a bad line by the script's name and line number. load reports through the same
 * kind of error string when the file cannot be read.
 */
#include "app/InputScript.h"

#include <gtest/gtest.h>

using hopspire::app::InputScript;
using Kind = hopspire::app::ScriptAction::Kind;

TEST(InputScript, ReadsEveryActionKindSortedByFrame) {
    std::string error;
    // The text mixes an empty line, one CRLF ending and a frame out of order (45 after 50); none
    // of these may make the parse fail.
    auto s = InputScript::parse("in.jsonl",
                                "{\"frame\": 30, \"touch\": \"down\", \"x\": 800, \"y\": 1600}\n"
                                "\n"
                                "{\"frame\": 50, \"touch\": \"up\"}\r\n"
                                "{\"frame\": 45, \"touch\": \"move\", \"x\": 200.5, \"y\": 1600}\n"
                                "{\"frame\": 60, \"click\": \"MainSceneLayer/setBtn\"}\n"
                                "{\"frame\": 90, \"app\": \"pause\"}\n"
                                "{\"frame\": 90, \"app\": \"resume\"}\n"
                                "{\"frame\": 95, \"app\": \"quit\"}\n",
                                error);
    ASSERT_TRUE(s) << error;
    const auto& a = s->actions();
    ASSERT_EQ(a.size(), 7u);
    EXPECT_EQ(a[0].kind, Kind::TouchDown);
    EXPECT_EQ(a[0].position.x, 800);
    EXPECT_EQ(a[1].kind, Kind::TouchMove); // frame 45 sorts before frame 50
    // 200.5 has an exact float value, so plain equality is enough here.
    EXPECT_EQ(a[1].position.x, 200.5f);
    EXPECT_EQ(a[1].line, 4);
    EXPECT_EQ(a[2].kind, Kind::TouchUp);
    EXPECT_EQ(a[3].target, "MainSceneLayer/setBtn");
    // Same frame: kept in script order.
    auto at90 = s->actionsAt(90);
    ASSERT_EQ(at90.size(), 2u);
    EXPECT_EQ(at90[0]->kind, Kind::AppPause);
    EXPECT_EQ(at90[1]->kind, Kind::AppResume);
    EXPECT_TRUE(s->actionsAt(91).empty());
    // No time given: the touch counts from the frame's start, as it always has.
    EXPECT_LT(a[0].inFrame, 0);
}

TEST(InputScript, ATouchMayCarryItsTimeWithinTheFrame) {
    std::string error;
    auto s = InputScript::parse("in.jsonl",
                                "{\"frame\": 30, \"t\": 0.0125, \"touch\": \"down\", \"x\": 800, \"y\": 1600}\n"
                                "{\"frame\": 31, \"t\": 0, \"touch\": \"up\"}\n",
                                error);
    ASSERT_TRUE(s) << error;
    EXPECT_FLOAT_EQ(s->actions()[0].inFrame, 0.0125f);
    // An explicit 0 stays 0, distinct from the negative value that stands for no time given.
    EXPECT_EQ(s->actions()[1].inFrame, 0);
}

TEST(InputScript, ABadLineIsNamedByItsNumber) {
    struct Case {
        const char* line;
        const char* reason;
    };
    // Each entry pairs a bad line with a fragment of the expected message. When a touch has x but
    // no y, the message names y. 1e30 still fits in a float, so its refusal comes from a narrower
    // limit in the parser. A negative time and a time given as a string share one message.
    const Case cases[] = {
        {"{\"frame\": 1, \"touch\": \"down\", \"x\": 1", "not valid JSON"},
        {"[1, 2]", "expected a JSON object"},
        {"{\"touch\": \"up\"}", "\"frame\" must be a whole number"},
        {"{\"frame\": 1.5, \"touch\": \"up\"}", "\"frame\" must be a whole number"},
        {"{\"frame\": -1, \"touch\": \"up\"}", "\"frame\" out of range"},
        {"{\"frame\": 1}", "exactly one of"},
        {"{\"frame\": 1, \"touch\": \"up\", \"app\": \"quit\"}", "exactly one of"},
        {"{\"frame\": 1, \"touch\": \"tap\"}", "\"touch\" must be"},
        {"{\"frame\": 1, \"touch\": \"down\", \"x\": 5}", "\"y\" must be a number"},
        {"{\"frame\": 1, \"touch\": \"down\", \"x\": \"5\", \"y\": 1}", "\"x\" must be a number"},
        {"{\"frame\": 1, \"touch\": \"down\", \"x\": 1e30, \"y\": 1}", "\"x\" out of range"},
        {"{\"frame\": 1, \"click\": \"\"}", "\"click\" must name"},
        {"{\"frame\": 1, \"app\": \"sleep\"}", "\"app\" must be"},
        {"{\"frame\": 1, \"t\": -0.001, \"touch\": \"up\"}", "\"t\" must be 0 to 1 seconds"},
        {"{\"frame\": 1, \"t\": \"0.01\", \"touch\": \"up\"}", "\"t\" must be 0 to 1 seconds"},
        {"{\"frame\": 1, \"t\": 0.01, \"click\": \"a/b\"}", "\"t\" is only for touches"},
    };
    for (const auto& c : cases) {
        std::string error;
        std::string text = std::string("{\"frame\": 0, \"touch\": \"up\"}\n") + c.line + "\n";
        EXPECT_FALSE(InputScript::parse("s.jsonl", text, error)) << c.line;
        // rfind with position 0 can match only at the start, so this checks that the message
        // begins with name and line.
        EXPECT_EQ(error.rfind("s.jsonl:2: ", 0), 0u) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

TEST(InputScript, MissingFileIsAnError) {
    std::string error;
    EXPECT_FALSE(InputScript::load("/nonexistent/input.jsonl", error));
    EXPECT_NE(error.find("cannot be read"), std::string::npos);
}
