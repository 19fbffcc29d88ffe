/*
 * Feeds parsed JSON to the field readers and checks three results: the returned flag, the value
 * written, and what reached the context. A recording context stands in for the real one,
 * collecting failure messages and postponed object references instead of acting on them. Plain
 * values are written during the call, while references hand over a path and a callback to be run
 * later, once an object can be looked up. The tests run those callbacks themselves where the order
 * of assignment matters.
 */
#include "platform/core/Fields.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>

using engine::Color;
using engine::FieldContext;
using engine::SceneObject;
using engine::Vec2;
using engine::Vec3;
using nlohmann::json;

namespace {

// Entry n of paths belongs to entry n of assigns, since both grow only in deferReference.
struct RecordingContext : FieldContext {
    std::vector<std::string> errors;
    std::vector<std::string> paths;
    std::vector<std::function<bool(SceneObject*)>> assigns;
    void fail(const std::string& message) override { errors.push_back(message); }
    // Stores the callback without calling it, so a test can tell what was set during the read from
    // what waits for a lookup.
    void deferReference(const std::string& path, std::function<bool(SceneObject*)> assign) override {
        paths.push_back(path);
        assigns.push_back(std::move(assign));
    }
};

// Hides the target type behind one signature, so that readers of different types fit in one table.
// The value read is dropped; only the flag and the recorded errors matter to the caller.
template <class T>
std::function<bool(const json&, FieldContext&)> reader() {
    return [](const json& j, FieldContext& ctx) {
        T value{};
        return engine::readField(j, value, ctx);
    };
}

// One row of the refusal table: type and text serve the trace label, and text is also the JSON
// that is parsed.
struct Rejection {
    const char* type;
    const char* text;
    std::function<bool(const json&, FieldContext&)> read;
    const char* message;
};

TEST(FieldReaders, WrongValuesFailWithTheExpectedAndActualType) {
    // The integer rows sit one step outside the range: 2147483648 is the largest int plus one, and
    // -2147483649 the smallest minus one. An integer is refused as a boolean and a boolean as an
    // integer; there is no conversion between them.
    const Rejection cases[] = {
        {"bool", "1", reader<bool>(), "expected boolean, got integer"},
        {"bool", "\"true\"", reader<bool>(), "expected boolean, got string"},
        {"int", "1.5", reader<int>(), "expected integer, got number"},
        {"int", "true", reader<int>(), "expected integer, got boolean"},
        {"int", "2147483648", reader<int>(), "out of the 32-bit range"},
        {"int", "-2147483649", reader<int>(), "out of the 32-bit range"},
        {"float", "\"1\"", reader<float>(), "expected number, got string"},
        {"double", "null", reader<double>(), "expected number, got null"},
        {"string", "3", reader<std::string>(), "expected string, got integer"},
        {"Vec2", "[1]", reader<Vec2>(), "expected [x, y], got array of 1"},
        {"Vec2", "[1, 2, 3]", reader<Vec2>(), "expected [x, y], got array of 3"},
        {"Vec2", "{\"x\": 1}", reader<Vec2>(), "expected [x, y], got object"},
        {"Vec3", "[1, 2, 3, 4]", reader<Vec3>(), "got array of 4"},
        {"Vec3", "[1, \"2\"]", reader<Vec3>(), "element 1 is string"},
        {"Color", "\"#12345\"", reader<Color>(), "got \"#12345\""},
        {"Color", "\"#gg0000\"", reader<Color>(), "got \"#gg0000\""},
        {"Color", "\"ff0000\"", reader<Color>(), "got \"ff0000\""},
        {"Color", "[1, 0]", reader<Color>(), "got array of 2"},
        {"Color", "[2, 0, 0]", reader<Color>(), "from 0 to 1"},
        {"floats", "[1, \"x\"]", reader<std::vector<float>>(), "got string in it"},
        {"floats", "1", reader<std::vector<float>>(), "expected array of numbers, got integer"},
        {"strings", "[\"a\", 1]", reader<std::vector<std::string>>(), "got integer in it"},
        {"Vec2 list", "[[1, 2], [3]]", reader<std::vector<Vec2>>(), "got array of 1"},
        {"Vec3 list", "[[1, 2, 3], 4]", reader<std::vector<Vec3>>(), "got integer"},
        {"reference", "5", reader<engine::Ref<SceneObject>>(), "expected object path or null, got integer"},
        {"reference list", "[\"a\", 2]", reader<std::vector<engine::Ref<SceneObject>>>(), "element 1 is integer"},
        {"enum", "\"Left\"", [](const json& j, FieldContext& c) { int v; return engine::readEnumValue(j, v, c); },
         "expected integer (enumeration value), got string"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " from " + c.text);
        RecordingContext ctx;
        EXPECT_FALSE(c.read(json::parse(c.text), ctx));
        // One bad value must give exactly one message, even when it sits inside a list. The check
        // is fatal because the next line reads element 0.
        ASSERT_EQ(ctx.errors.size(), 1u);
        EXPECT_NE(ctx.errors[0].find(c.message), std::string::npos) << ctx.errors[0];
        // In the reference list row the first element is a good path and the second is not.
        // Nothing may be deferred for the good one, so the list has to be checked in full before
        // its paths are handed over.
        EXPECT_TRUE(ctx.paths.empty());
    }
}

TEST(FieldReaders, AcceptedShapes) {
    RecordingContext ctx;
    int i = 0;
    // The two ends of the int range are accepted, the neighbours of the values refused in the
    // table above.
    EXPECT_TRUE(engine::readField(json::parse("-2147483648"), i, ctx));
    EXPECT_EQ(i, -2147483648);
    EXPECT_TRUE(engine::readField(json::parse("2147483647"), i, ctx));
    EXPECT_EQ(i, 2147483647);
    float f = 0;
    EXPECT_TRUE(engine::readField(json::parse("3"), f, ctx)); // any number will do for a float
    EXPECT_EQ(f, 3.0f);
    double d = 0;
    EXPECT_TRUE(engine::readField(json::parse("0.1"), d, ctx));
    // Exact equality holds only if the number is kept as a double; passing 0.1 through a float
    // would change it.
    EXPECT_EQ(d, 0.1);

    // Starts at 9 so that a two-element array shows z being set to 0 rather than left as it was.
    Vec3 v3{9, 9, 9};
    EXPECT_TRUE(engine::readField(json::parse("[1, 2]"), v3, ctx));
    EXPECT_EQ(v3, Vec3(1, 2, 0));
    EXPECT_TRUE(engine::readField(json::parse("[1, 2, 3.5]"), v3, ctx));
    EXPECT_EQ(v3, Vec3(1, 2, 3.5f));

    Color c;
    EXPECT_TRUE(engine::readField(json::parse("\"#FF0080\""), c, ctx));
    // Hex 80 is 128, so blue is 128/255, and six digits leave alpha at 1. With eight digits the
    // last pair is alpha: hex 40 is 64, giving 64/255 below.
    EXPECT_EQ(c, (Color{1, 0, 128 / 255.0f, 1}));
    EXPECT_TRUE(engine::readField(json::parse("\"#00ff0040\""), c, ctx));
    EXPECT_EQ(c, (Color{0, 1, 0, 64 / 255.0f}));
    EXPECT_TRUE(engine::readField(json::parse("[0, 0.5, 1]"), c, ctx));
    EXPECT_EQ(c, (Color{0, 0.5f, 1, 1}));
    EXPECT_TRUE(engine::readField(json::parse("[0, 0.5, 1, 0.25]"), c, ctx));
    EXPECT_EQ(c, (Color{0, 0.5f, 1, 0.25f}));

    // The old point must be gone after the read: a list replaces the contents and does not append
    // to them.
    std::vector<Vec2> points{{7, 7}};
    EXPECT_TRUE(engine::readField(json::parse("[[1, 2], [3, 4]]"), points, ctx));
    EXPECT_EQ(points, (std::vector<Vec2>{{1, 2}, {3, 4}}));
    EXPECT_TRUE(engine::readField(json::parse("[]"), points, ctx));
    EXPECT_TRUE(points.empty());
    std::vector<std::string> names;
    EXPECT_TRUE(engine::readField(json::parse("[\"a\", \"\"]"), names, ctx));
    EXPECT_EQ(names, (std::vector<std::string>{"a", ""}));
    // The same context served each read above, so this one check covers them together.
    EXPECT_TRUE(ctx.errors.empty());
}

// The 3 is valid and comes before the bad element. Writing straight into the field would already
// have changed it, so the reader must finish the list before it touches the target.
TEST(FieldReaders, ARejectedListLeavesTheFieldAsItWas) {
    RecordingContext ctx;
    std::vector<float> values{1, 2};
    EXPECT_FALSE(engine::readField(json::parse("[3, \"x\"]"), values, ctx));
    EXPECT_EQ(values, (std::vector<float>{1, 2}));
}

// A leading ./ is dropped, so "./a/b" and "a/b" are recorded as the same path.
TEST(FieldReaders, ReferencesAreDeferredWithTheirPathNormalised) {
    const std::pair<const char*, const char*> cases[] = {
        {"\"a/b\"", "a/b"}, {"\"./a/b\"", "a/b"}, {"\".\"", ""}, {"\"\"", ""}};
    for (auto [text, path] : cases) {
        SCOPED_TRACE(text);
        RecordingContext ctx;
        engine::Ref<SceneObject> ref;
        EXPECT_TRUE(engine::readField(json::parse(text), ref, ctx));
        ASSERT_EQ(ctx.paths.size(), 1u);
        EXPECT_EQ(ctx.paths[0], path);
    }

    RecordingContext ctx;
    bool assigned = false;
    // The callback notes that it received a null object; it would stay unset if null were deferred
    // like a path.
    EXPECT_TRUE(engine::readReference(json(nullptr), ctx, [&](SceneObject* o) {
        assigned = o == nullptr;
        return true;
    }));
    EXPECT_TRUE(assigned) << "null is set at once, there is nothing to resolve";
    EXPECT_TRUE(ctx.paths.empty());
}

TEST(FieldReaders, ReferenceListsSizeFirstAndDeferOnlyThePaths) {
    RecordingContext ctx;
    std::vector<std::size_t> assigned;
    std::size_t size = 0;
    // The callbacks get the list size and then an index per path, so the target can be sized
    // before a slot is filled. The comma expression records the index and reports success.
    EXPECT_TRUE(engine::readReferenceList(
        json::parse(R"(["a", null, "b/c"])"), ctx, [&](std::size_t n) { size = n; },
        [&](std::size_t i, SceneObject*) { return assigned.push_back(i), true; }));
    EXPECT_EQ(size, 3u);
    // The null in slot 1 leaves no path to resolve.
    EXPECT_EQ(ctx.paths, (std::vector<std::string>{"a", "b/c"}));
    // Plays the part of the later lookup by running the stored callbacks in the order they were
    // deferred.
    for (auto& a : ctx.assigns) a(nullptr);
    // Indices count places in the JSON list, not deferred paths, so "b/c" is still 2. Slot 1 is
    // absent: a null in a list gets no assign call, unlike a single null reference.
    EXPECT_EQ(assigned, (std::vector<std::size_t>{0, 2}));
}

} // namespace
