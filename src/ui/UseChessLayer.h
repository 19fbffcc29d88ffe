#pragma once
#include "platform/core/Fields.h"
#include "platform/core/Ref.h"
#include "ui/BaseLayer.h"

#include <cstdint>

namespace engine::ui {
class Button;
class Text;
} // namespace engine::ui

namespace hopspire {

// Spends one return token to put the frog back at the last activated save point, after
// telling how many metres that gains.
class UseChessLayer : public BaseLayer {
public:
    engine::Ref<engine::ui::Button> ensureBtn;
    engine::Ref<engine::ui::Button> closeBtn;
    engine::Ref<engine::ui::Text> distanceTxt;

    void updateLayer(BaseData* data) override;
    void addListener() override;
    void removeListener() override;
    void openAni() override;

    void OnEnsureBtnListener();
    void OnCloseBtnListener();

    // The gain shown: the save position's y minus the frog's, truncated toward zero.
    static std::int32_t gain(float savedY, float frogY);

    nlohmann::json snapshotFields() const override;
    static void describe(engine::Fields<UseChessLayer>& f);
};

} // namespace hopspire
