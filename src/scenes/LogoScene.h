#pragma once
#include "platform/core/Fields.h"
#include "platform/core/Ref.h"
#include "scenes/BaseScene.h"

namespace engine::ui {
class RectTransform;
class Text;
} // namespace engine::ui

namespace hopspire {

// Holds the logo until its wait has run and every preload has completed, then asks for
// the title once. Shows the preloads' progress meanwhile.
class LogoScene : public BaseScene {
public:
    // True from the end of the reveal until the switch to the title is requested.
    bool isEnterFinish = false;
    // Seconds of game time the logo stays after its reveal; 0 once that wait is over.
    float waitTime = 0.3f;
    // The bar's fill (stretched from the left to loadCount / totalCount) and its "n/total".
    engine::Ref<engine::ui::RectTransform> progressFill;
    engine::Ref<engine::ui::Text> progressText;

    void init(callback call) override;
    void onEnterEnd() override;
    void onExitStart() override;
    void update(float dt) override;

    static void describe(engine::Fields<LogoScene>& f);

private:
    void showProgress();
};

} // namespace hopspire
