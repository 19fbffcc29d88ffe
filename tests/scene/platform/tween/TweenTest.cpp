#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/tween/TextReveal.h"
#include "platform/tween/TweenShortcuts.h"
#include "platform/tween/TweenSystem.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace {

struct TweenFixture : ::testing::Test {
    engine::Engine eng;
    engine::TweenSystem& tweens = eng.addSystem<engine::TweenSystem>();
    engine::SceneObject& canvas = [this]() -> engine::SceneObject& {
        auto& o = eng.createObject("Canvas");
        o.addComponent<engine::ui::Canvas>();
        return o;
    }();
    engine::ui::Image& curtain = make<engine::ui::Image>("curtain");
    engine::ui::Text& words = make<engine::ui::Text>("words");

    template <class T>
    T& make(const char* name) {
        auto& o = eng.createObject(name, &canvas);
        o.addComponent<engine::ui::RectTransform>();
        return o.addComponent<T>();
    }
    void frame() { eng.runFrame(1.0f / 60); }
    // Runs frames until `done` or the limit; the index of the frame that ran last.
    int runUntil(const bool& done, int limit = 400) {
        while (!done && eng.frameCount() < limit) frame();
        return eng.frameCount() - 1;
    }
};

// Starts a fade from its update on a chosen frame, as game code does.
struct FadeOnFrame : engine::Component {
    engine::ui::Image* image = nullptr;
    int onFrame = 0;
    std::optional<int> completedOn;
    void update(float) override {
        if (engine().frameCount() == onFrame)
            engine::DOFade(*image, 1, 0.35f).OnComplete([this] { completedOn = engine().frameCount(); });
    }
};

} // namespace

// 0.35 s at 1/60 s per frame is 21 frames (21 / 60 = 0.35): a fade made before frame 0
// reaches its end in frame 20, the 21st frame, and not a frame earlier.
TEST_F(TweenFixture, FadeOfAThirdOfASecondCompletesOnTheTwentyFirstFrame) {
    curtain.color.a = 0;
    std::optional<int> completedOn;
    engine::DOFade(curtain, 1, 0.35f).OnComplete([&] {
        completedOn = eng.frameCount();
        EXPECT_EQ(curtain.color.a, 1.0f); // the end value is in place when the handler runs
    });
    float last = 0;
    for (int f = 0; f < 20; ++f) {
        frame();
        EXPECT_FALSE(completedOn) << "frame " << f;
        EXPECT_GT(curtain.color.a, last) << "frame " << f;
        last = curtain.color.a;
        if (f == 9) { // default ease OutQuad: 1 - (1 - 10/21)^2
            const float t = 10.0f / 21;
            EXPECT_NEAR(curtain.color.a, 1 - (1 - t) * (1 - t), 1e-4);
        }
    }
    frame();
    ASSERT_TRUE(completedOn);
    EXPECT_EQ(*completedOn, 20);
    EXPECT_EQ(tweens.activeCount(), 0u);
}

TEST_F(TweenFixture, FadesRunOnScaledGameTimeFromTheFrameTheyAreMade) {
    struct Case {
        float timeScale;
        int startFrame;
        std::optional<int> completedOn;
    };
    const Case cases[] = {
        {1.0f, 5, 25},       // made in update of frame 5: 21 frames, 5..25
        {0.5f, 0, 41},       // half speed: 42 frames
        {0.0f, 0, std::nullopt}, // paused game time: never
    };
    for (const auto& c : cases) {
        engine::Engine e;
        e.addSystem<engine::TweenSystem>();
        e.setTimeScale(c.timeScale);
        auto& root = e.createObject("Canvas");
        root.addComponent<engine::ui::Canvas>();
        auto& img = e.createObject("img", &root).addComponent<engine::ui::Image>();
        img.color.a = 1;
        auto& starter = e.createObject("starter").addComponent<FadeOnFrame>();
        starter.image = &img;
        starter.onFrame = c.startFrame;
        for (int f = 0; f < 100; ++f) e.runFrame(1.0f / 60);
        EXPECT_EQ(starter.completedOn, c.completedOn) << "time scale " << c.timeScale;
    }
}

TEST_F(TweenFixture, TweenMadeByACompletionHandlerStartsOnTheNextFrame) {
    // Cover, then reveal: the second fade begins the frame after the first one ends.
    curtain.color.a = 0;
    std::optional<int> covered, revealed;
    engine::DOFade(curtain, 1, 0.35f).OnComplete([&] {
        covered = eng.frameCount();
        engine::DOFade(curtain, 0, 0.35f).OnComplete([&] { revealed = eng.frameCount(); });
    });
    bool never = false;
    runUntil(never, 60);
    EXPECT_EQ(covered, 20);
    EXPECT_EQ(revealed, 41);
    EXPECT_EQ(curtain.color.a, 0.0f);
}

TEST_F(TweenFixture, KillEaseAndCompletionHandlers) {
    curtain.color.a = 0;
    int calls = 0;
    auto fade = engine::DOFade(curtain, 1, 1.0f).SetEase(engine::Ease::Linear);
    fade.OnComplete([&] { calls += 100; });
    fade.OnComplete([&] { ++calls; }); // replaces the first
    for (int f = 0; f < 30; ++f) frame();
    EXPECT_NEAR(curtain.color.a, 0.5f, 1e-4);
    fade.Kill();
    frame();
    EXPECT_NEAR(curtain.color.a, 0.5f, 1e-4);
    EXPECT_FALSE(fade.IsActive());
    EXPECT_EQ(calls, 0);

    // Kill with completion: end value and handler at once, and only once.
    auto other = engine::DOFade(curtain, 0.25f, 1.0f).OnComplete([&] { ++calls; });
    frame();
    other.Kill(true);
    EXPECT_EQ(curtain.color.a, 0.25f);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(other.IsComplete());
    other.Kill(true);
    for (int f = 0; f < 70; ++f) frame();
    EXPECT_EQ(calls, 1);

    // The start value is read when the tween first steps, not when it is made.
    auto late = engine::DOFade(curtain, 1, 0.5f).SetEase(engine::Ease::Linear);
    curtain.color.a = 0.5f;
    for (int f = 0; f < 15; ++f) frame();
    EXPECT_NEAR(curtain.color.a, 0.75f, 1e-4);
}

TEST_F(TweenFixture, TweenDiesWithItsTarget) {
    int calls = 0;
    engine::DOFade(curtain, 0, 0.35f).OnComplete([&] { ++calls; });
    auto typing = engine::DOText(words, "再见", 0.35f).OnComplete([&] { ++calls; });
    for (int f = 0; f < 5; ++f) frame();
    eng.destroy(curtain.object());
    eng.destroy(words.object());
    for (int f = 0; f < 40; ++f) frame();
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(typing.IsActive());
    EXPECT_EQ(tweens.activeCount(), 0u);
    typing.Kill(true); // the target is gone: nothing to complete
    EXPECT_EQ(calls, 0);
}

TEST_F(TweenFixture, TypingRevealsChineseTextByCodePoints) {
    const std::string line = "你好，欢迎来到塔顶！"; // 10 code points, 30 bytes
    words.text.clear();
    bool done = false;
    std::optional<int> doneOn;
    engine::DOText(words, line, 1.0f).SetEase(engine::Ease::Linear).OnComplete([&] {
        done = true;
        doneOn = eng.frameCount();
    });
    std::size_t lastShown = 0;
    while (!done && eng.frameCount() < 100) {
        frame();
        // Always whole characters: a byte prefix of the line that ends on a code point.
        ASSERT_EQ(line.compare(0, words.text.size(), words.text), 0) << words.text;
        ASSERT_EQ(words.text.size() % 3, 0u) << "cut inside a character at frame " << eng.frameCount();
        const std::size_t shown = words.text.size() / 3;
        const float t = float(eng.frameCount()) / 60; // frames run so far, as seconds
        if (!done) {
            EXPECT_EQ(shown, static_cast<std::size_t>(std::floor(t * 10 + 1e-4f))) << "t " << t;
        }
        EXPECT_GE(shown, lastShown);
        lastShown = shown;
    }
    EXPECT_EQ(doneOn, 59);
    EXPECT_EQ(words.text, line);
}

TEST_F(TweenFixture, RichTypingKeepsTagsBalancedAndHidesThemFromTheCount) {
    const std::string line = "<color=#ff4040>小心</color>脚下<b>别掉</b>";
    words.text.clear();
    bool done = false;
    engine::DOText(words, line, 0.5f).OnComplete([&] { done = true; });
    std::vector<std::string> seen;
    while (!done && eng.frameCount() < 100) {
        frame();
        if (seen.empty() || seen.back() != words.text) seen.push_back(words.text);
        auto count = [&](const char* s) {
            int n = 0;
            for (auto p = words.text.find(s); p != std::string::npos; p = words.text.find(s, p + 1)) ++n;
            return n;
        };
        EXPECT_EQ(count("<color="), count("</color>")) << words.text;
        EXPECT_EQ(count("<b>"), count("</b>")) << words.text;
    }
    // Six visible characters, each step one more (the tags never take a step of their own).
    const std::vector<std::string> expected = {
        "", "<color=#ff4040>小</color>", "<color=#ff4040>小心</color>", "<color=#ff4040>小心</color>脚",
        "<color=#ff4040>小心</color>脚下", "<color=#ff4040>小心</color>脚下<b>别</b>", line};
    std::vector<std::string> steps;
    for (auto& s : seen)
        if (steps.empty() || steps.back() != s) steps.push_back(s);
    if (!steps.empty() && steps.front() != "") steps.insert(steps.begin(), "");
    EXPECT_EQ(steps, expected);

    // Without rich text the tags are typed out like any other characters.
    words.text.clear();
    engine::DOText(words, "<b>粗</b>", 1.0f, false).SetEase(engine::Ease::Linear);
    for (int f = 0; f < 25; ++f) frame();
    EXPECT_EQ(words.text, "<b>"); // 3 of 8 characters after 25 / 60 s
}

TEST_F(TweenFixture, TypingOverAnOldTextAndScrambling) {
    words.text = "Hello";
    engine::DOText(words, "你好", 1.0f).SetEase(engine::Ease::Linear);
    for (int f = 0; f < 30; ++f) frame();
    EXPECT_EQ(words.text, "你ello"); // the old text shows after what has been typed

    words.text.clear();
    engine::DOText(words, "你好世界", 1.0f, true, engine::ScrambleMode::Numerals).SetEase(engine::Ease::Linear);
    for (int f = 0; f < 30; ++f) frame();
    ASSERT_EQ(words.text.rfind("你好", 0), 0u) << words.text;
    const std::string tail = words.text.substr(6);
    EXPECT_EQ(tail.size(), 2u);
    for (char ch : tail) EXPECT_TRUE(ch >= '0' && ch <= '9') << words.text;
}

TEST(TweenSetup, WithoutATweenSystemTheCallSaysSoAndReturnsADeadHandle) {
    engine::Engine eng;
    auto& img = eng.createObject("img").addComponent<engine::ui::Image>();
    engine::Log::setConsole(false);
    engine::LogCapture cap;
    auto t = engine::DOFade(img, 0, 1).OnComplete([] { FAIL(); });
    engine::Log::setConsole(true);
    EXPECT_FALSE(t.IsActive());
    t.Kill(true);
    EXPECT_TRUE(cap.contains("no TweenSystem"));
}
