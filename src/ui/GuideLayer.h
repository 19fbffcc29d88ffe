#pragma once
#include "platform/core/Fields.h"
#include "platform/core/Ref.h"
#include "ui/BaseLayer.h"

namespace engine::ui {
class Button;
}

namespace hopspire {

// The first-play guide over the HUD. Closing it, by its button or by the first jump,
// records the guide as done for good.
class GuideLayer : public BaseLayer {
public:
    engine::Ref<engine::ui::Button> closeBtn;

    void addListener() override;
    void onCloseStart() override;
    void OnCloseListener();

    nlohmann::json snapshotFields() const override;
    static void describe(engine::Fields<GuideLayer>& f);
};

} // namespace hopspire
