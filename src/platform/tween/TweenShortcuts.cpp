/*
 * Starts fades and typing effects on UI components. Each shortcut finds the engine's
 * `TweenSystem`, fills a target object with the end value and hands it over. The start value is
 * read later, in `begin`, so changes made before the first step still count. Without a system an
 * error is logged and an empty handle is returned, on which further calls do nothing.
 */
#include "platform/tween/TweenShortcuts.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/tween/TextReveal.h"
#include "platform/tween/TweenSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

#include <cmath>
#include <string_view>

namespace engine {

namespace {
// An object already marked for destruction counts as gone, even while the reference still
// resolves.
template <class T>
bool targetAlive(const Ref<T>& ref) {
    T* t = ref.get();
    return t && !t->object().destroyRequested();
}

struct FadeTarget : detail::TweenTarget {
    Ref<ui::Image> image;
    float from = 0, to = 0;
    bool alive() const override { return targetAlive(image); }
    void begin() override { from = image->color.a; }
    // From 0.2 to 1, a progress of 0.5 gives 0.6. At 1 or more `to` is set directly, so the end
    // carries no rounding error.
    void apply(float p) override { image->color.a = p >= 1 ? to : from + (to - from) * p; }
};

std::string_view scrambleChars(ScrambleMode mode) {
    switch (mode) {
    case ScrambleMode::Uppercase: return "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    case ScrambleMode::Lowercase: return "abcdefghijklmnopqrstuvwxyz";
    case ScrambleMode::Numerals: return "0123456789";
    default: return "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    }
}

struct TypeTarget : detail::TweenTarget {
    Ref<ui::Text> text;
    std::string start, end;
    bool richText = true;
    ScrambleMode scramble = ScrambleMode::None;
    std::size_t endLength = 0, startLength = 0;

    bool alive() const override { return targetAlive(text); }
    void begin() override {
        start = text->text;
        endLength = TextReveal::visibleLength(end, richText);
        // Counted without tags because `codePointsFrom` cuts the old text as plain code points
        // too.
        startLength = TextReveal::visibleLength(start, false);
    }
    void apply(float p) override {
        if (p >= 1) {
            text->text = end;
            return;
        }
        // Progress can be negative under a Back ease, and converting a negative float to an
        // unsigned type is undefined, hence the floor at 0.
        auto shown = static_cast<std::size_t>(std::floor(std::max(0.0f, p) * static_cast<float>(endLength)));
        shown = std::min(shown, endLength);
        std::string out = TextReveal::prefix(end, shown, richText);
        if (scramble != ScrambleMode::None) {
            std::string_view chars = scrambleChars(scramble);
            Random& rng = text->engine().random();
            // Fills up to the final visible length, so the count of visible characters stays
            // constant. The filler is drawn anew on each step and sits after the closed tags, thus
            // unstyled.
            for (std::size_t k = shown; k < endLength; ++k)
                out += chars[static_cast<std::size_t>(rng.range(0, static_cast<int>(chars.size())))];
        } else if (startLength > shown) {
            // The new text types over the old: "abcd" going to "XY" shows "Xbcd" at half way, and
            // the leftover tail vanishes at the end.
            out += TextReveal::codePointsFrom(start, shown);
        }
        text->text = std::move(out);
    }
};

TweenSystem* tweensOf(Component& c, const char* what) {
    auto* tweens = c.engine().system<TweenSystem>();
    if (!tweens) Log::error(std::string(what) + " on \"" + c.object().path() + "\": the engine has no TweenSystem");
    return tweens;
}
} // namespace

Tween DOFade(ui::Image& image, float endAlpha, float duration) {
    TweenSystem* tweens = tweensOf(image, "DOFade");
    if (!tweens) return {};
    auto t = std::make_unique<FadeTarget>();
    t->image = &image;
    t->to = endAlpha;
    return tweens->start(std::move(t), duration);
}

Tween DOText(ui::Text& text, std::string endValue, float duration, bool richText, ScrambleMode scramble) {
    TweenSystem* tweens = tweensOf(text, "DOText");
    if (!tweens) return {};
    auto t = std::make_unique<TypeTarget>();
    t->text = &text;
    t->end = std::move(endValue);
    t->richText = richText;
    t->scramble = scramble;
    return tweens->start(std::move(t), duration);
}

} // namespace engine
