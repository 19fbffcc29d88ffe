#pragma once
#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/Ref.h"
#include "platform/core/Vec.h"
#include "platform/tween/Tween.h"

#include <string>

namespace engine::ui {
class Text;
}

namespace hopspire {

// The speech bubble: appears at a position and types its text out once the appearing clip
// has ended.
class Dialog : public engine::Component {
public:
    engine::Ref<engine::ui::Text> wordTex;
    std::string text;

    static constexpr float TypeDuration = 1.0f;

    void show(const std::string& text, engine::Vec3 pos);
    // End of the appearing clip: types the text into wordTex.
    void onShowAniFinish();
    void hide();

    static void describe(engine::Fields<Dialog>& f);

private:
    engine::Tween _typing;
};

} // namespace hopspire
