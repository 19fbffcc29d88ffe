#pragma once
#include "platform/anim/AnimationEventReceiver.h"
#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/Ref.h"
#include "platform/core/Vec.h"
#include "platform/tween/Tween.h"

#include <string>
#include <string_view>

namespace engine::ui {
class Text;
}

namespace hopspire {

// The speech bubble: appears at a position and types its text out once it has appeared.
// With an Animation whose default clip is set, appearing is that clip, and its
// "onShowAniFinish" event starts the typing. Without one it is a short pop (the bubble grows
// to its template scale over appearDuration of game time) that ends in onShowAniFinish;
// with appearDuration 0 the text starts typing on the frame after show.
class Dialog : public engine::Component, public engine::AnimationEventReceiver {
public:
    engine::Ref<engine::ui::Text> wordTex;
    std::string text;
    float appearDuration = 0.25f;

    static constexpr float TypeDuration = 1.0f;

    void show(const std::string& text, engine::Vec3 pos);
    // End of the appearing clip: types the text into wordTex.
    void onShowAniFinish();
    void hide();

    static void describe(engine::Fields<Dialog>& f);

    void awake() override;
    void onAnimationEvent(std::string_view name) override;

    bool isTyping() const { return _typing.IsActive(); }
    bool isAppearing() const { return static_cast<bool>(_appear); }

private:
    void _stopAll();

    engine::Tween _typing;
    engine::RoutineHandle _appear;
    engine::Vec3 _fullScale{1, 1, 1};
    bool _scaleKnown = false;
};

} // namespace hopspire
