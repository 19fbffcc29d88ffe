/*
 * Shows a text bubble in two stages, appearing and then typing. show() cancels what is still
 * running, empties the visible text, stores the new one and picks a way to appear: a clip, a wait
 * of one frame or a scaling pop. Each way hands over to onShowAniFinish, which starts the typing
 * tween. hide() cancels both stages.
 */
#include "ui/Dialog.h"

#include "platform/anim/Animation.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/tween/TweenShortcuts.h"
#include "platform/ui/Text.h"

#include <algorithm>
#include <memory>

namespace hopspire {

void Dialog::awake() {
    // Captured once, because a second reading could catch a pop half-way and take the small scale
    // for the full one.
    if (!_scaleKnown) {
        _fullScale = transform().localScale();
        _scaleKnown = true;
    }
}

void Dialog::_stopAll() {
    // A typing or pop left over from an earlier show must not write into this one.
    _typing.Kill();
    _typing = {};
    if (_appear) stopRoutine(_appear);
    _appear = {};
    if (auto* anim = object().getComponent<engine::Animation>()) anim->Stop();
}

void Dialog::show(const std::string& newText, engine::Vec3 pos) {
    if (!_scaleKnown) awake();
    _stopAll();
    transform().setLocalPosition(pos);
    if (auto* w = wordTex.get()) w->text.clear();
    text = newText;
    object().setActive(true);

    if (auto* anim = object().getComponent<engine::Animation>(); anim && anim->findClip(anim->clip)) {
        // A pop that _stopAll cut short leaves the scale part-way, so it is put back before the
        // clip plays.
        transform().setLocalScale(_fullScale);
        anim->Rewind(anim->clip);
        return;
    }
    if (appearDuration <= 0) {
        transform().setLocalScale(_fullScale);
        _appear = startRoutine([this] {
            // Cleared first, so isAppearing() is already false when the typing starts.
            _appear = {};
            onShowAniFinish();
            return true;
        });
        return;
    }
    constexpr float startShare = 0.6f;
    transform().setLocalScale(_fullScale * startShare);
    auto elapsed = std::make_shared<float>(0.0f);
    _appear = startRoutine([this, elapsed] {
        *elapsed += engine().deltaTime();
        const float t = std::min(1.0f, *elapsed / appearDuration);
        // Overshoots a little before settling, like a bubble popping up.
        const float c = 1.70158f, u = t - 1;
        // At t = 0, u is -1 and eased is 1 - 2.70158 + 1.70158 = 0, so the bubble starts at 0.6 of
        // its scale; at t = 1, u is 0 and eased is 1.
        const float eased = 1 + (c + 1) * u * u * u + c * u * u;
        transform().setLocalScale(_fullScale * (startShare + (1 - startShare) * eased));
        if (t < 1) return false;
        transform().setLocalScale(_fullScale);
        _appear = {};
        onShowAniFinish();
        return true;
    });
}

void Dialog::onShowAniFinish() {
    engine::ui::Text* w = wordTex.get();
    if (!w) return;
    _typing.Kill();
    _typing = engine::DOText(*w, text, TypeDuration, true, engine::ScrambleMode::None);
}

void Dialog::onAnimationEvent(std::string_view name) {
    if (name == "onShowAniFinish") onShowAniFinish();
}

void Dialog::hide() {
    _stopAll();
    transform().setLocalScale(_fullScale);
    object().setActive(false);
}

void Dialog::describe(engine::Fields<Dialog>& f) {
    f("wordTex", &Dialog::wordTex);
    f("text", &Dialog::text);
    f("appearDuration", &Dialog::appearDuration);
}

} // namespace hopspire
