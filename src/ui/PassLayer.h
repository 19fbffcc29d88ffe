#pragma once
#include "platform/core/Fields.h"
#include "platform/core/Ref.h"
#include "ui/BaseLayer.h"

namespace engine::ui {
class Button;
class Text;
} // namespace engine::ui

namespace hopspire {

// The result at the goal: playing time and jump count, and a new climb from the start. It
// does not pause the play clock.
class PassLayer : public BaseLayer {
public:
    engine::Ref<engine::ui::Text> time;
    engine::Ref<engine::ui::Text> jumpTimes;
    engine::Ref<engine::ui::Button> restartGameBtn;

    void updateLayer(BaseData* data) override;
    void addListener() override;
    void removeListener() override;
    void openAni() override;

    void OnRestartGameBtnListener();
    void Close();

    nlohmann::json snapshotFields() const override;
    static void describe(engine::Fields<PassLayer>& f);
};

} // namespace hopspire
