/*
 * Checks the pieces behind text that appears character by character, along with the easing curves
 * and a list of listeners. Text is measured in visible code points, with known tags left out when
 * rich text is on, and a prefix of a given length must come out with balanced tags. The listener
 * test changes the list from inside a running call, which is the case where the order of removal,
 * addition and invocation matters.
 */
#include "platform/tween/Ease.h"
#include "platform/tween/TextReveal.h"
#include "platform/ui/ListenerList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace TR = engine::TextReveal;

TEST(TextReveal, CountsCodePointsAndSkipsTags) {
    struct Case {
        const char* text;
        bool rich;
        std::size_t visible;
    };
    // Some literals are split because a hex escape would otherwise swallow a following a or b as
    // another digit. With rich off the tags count too: 15 for the opening one, 2 characters, 8 for
    // the closing one and 1 more make 26.
    const Case cases[] = {
        {"你好世界", false, 4},
        {"\xF0\x9F\x98\x80" "a", false, 2},                 // a four-byte code point
        {"a\xFF" "b", false, 3},                             // a stray byte counts once
        {"\xE4\xBD", false, 2},                              // a cut-off sequence: its bytes count singly
        {"<color=#ff0000>红色</color>字", true, 3},
        {"<color=#ff0000>红色</color>字", false, 26},
        {"<b>a<i>bc</i></b>d", true, 4},
        {"<x>y", true, 4},                                   // not a tag we know: plain text
        {"<color>a</color>", true, 8},                       // a colour tag without value is text; the closing one is a tag
        {"1 < 2 > 0", true, 9},
    };
    for (const auto& c : cases) EXPECT_EQ(TR::visibleLength(c.text, c.rich), c.visible) << c.text;
}

TEST(TextReveal, PrefixesStayWellFormed) {
    struct Case {
        const char* text;
        std::size_t count;
        const char* expected;
    };
    // Open tags are closed innermost first at the cut, and a tag is written only once a character
    // inside it is shown. A count beyond the end gives the whole text.
    const Case cases[] = {
        {"你好世界", 2, "你好"},
        {"你好世界", 0, ""},
        {"你好世界", 9, "你好世界"},
        {"<color=#ff0000>红色</color>字", 0, ""},
        {"<color=#ff0000>红色</color>字", 1, "<color=#ff0000>红</color>"},
        {"<color=#ff0000>红色</color>字", 2, "<color=#ff0000>红色</color>"},
        {"<color=#ff0000>红色</color>字", 3, "<color=#ff0000>红色</color>字"},
        {"<b>a<i>bc</i></b>d", 2, "<b>a<i>b</i></b>"},
        {"<b>a<i>bc</i></b>d", 1, "<b>a</b>"}, // no empty <i></i> before its first character
        {"a<b>b</b>", 1, "a"},
    };
    for (const auto& c : cases) EXPECT_EQ(TR::prefix(c.text, c.count, true), c.expected) << c.text << " @" << c.count;
    EXPECT_EQ(TR::prefix("<b>ab</b>", 1, false), "<");
    // The counterpart of a prefix: skips that many code points and returns the rest, or nothing
    // when the text is shorter.
    EXPECT_EQ(TR::codePointsFrom("你好吗", 1), "好吗");
    EXPECT_EQ(TR::codePointsFrom("你好吗", 5), "");
}

TEST(Ease, EveryCurveStartsAtZeroAndEndsAtOne) {
    // Walks the enum by number, so a curve placed after InOutBack would go unchecked until this
    // bound is moved.
    for (int e = 0; e <= static_cast<int>(engine::Ease::InOutBack); ++e) {
        auto ease = static_cast<engine::Ease>(e);
        EXPECT_NEAR(engine::evaluateEase(ease, 0), 0, 1e-6) << e;
        EXPECT_NEAR(engine::evaluateEase(ease, 1), 1, 1e-6) << e;
        // Being close to 1 just before the end catches a curve that only jumps there at its final
        // value.
        EXPECT_NEAR(engine::evaluateEase(ease, 0.999f), 1, 0.05) << e;
    }
    // OutQuad at one half is 1 - 0.5 * 0.5 = 0.75.
    EXPECT_FLOAT_EQ(engine::evaluateEase(engine::Ease::OutQuad, 0.5f), 0.75f);
    EXPECT_FLOAT_EQ(engine::evaluateEase(engine::Ease::Linear, 0.3f), 0.3f);
}

TEST(ListenerList, OwnersTakeBackOnlyTheirOwnAndRemovalDuringACallIsHonoured) {
    engine::ui::ListenerList<int> list;
    std::vector<std::string> log;
    int a = 0, b = 0;
    // The address of a local serves as the owner key. This listener edits the list while invoke()
    // is walking it: b must be skipped at once, and the added entry has to wait for a later call.
    list.add(&a, [&](int v) {
        log.push_back("a" + std::to_string(v));
        list.remove(&b);                                       // b must not run in this call
        list.add(&a, [&](int w) { log.push_back("late" + std::to_string(w)); }); // not in this call either
    });
    list.add(&b, [&](int v) { log.push_back("b" + std::to_string(v)); });
    list.invoke(1);
    EXPECT_EQ(log, (std::vector<std::string>{"a1"}));
    EXPECT_FALSE(list.has(&b));
    list.remove(&b); // absent: ignored
    // Takes out both entries held under this key, the first listener and the one added during the
    // call, so the list ends up empty.
    list.remove(&a);
    EXPECT_EQ(list.size(), 0u);
}
