#pragma once
#include "platform/core/Fields.h"
#include "platform/core/Ref.h"
#include "platform/ui/UiMessageReceiver.h"
#include "ui/BaseLayer.h"

namespace engine::ui {
class Button;
}

namespace hopspire {

// Confirms a restart asked for in the settings. Confirming always means a restart; the
// template wires closeBtn to "OnCloseBtnListener".
class EnsureLayer : public BaseLayer, public engine::ui::UiMessageReceiver {
public:
    engine::Ref<engine::ui::Button> ensureBtn;
    engine::Ref<engine::ui::Button> closeBtn;

    void onOpenEnd() override {}
    void addListener() override;
    void removeListener() override;
    void openAni() override;

    void OnEnsureBtnListener();
    void OnCloseBtnListener();

    bool onUiMessage(std::string_view message) override;
    nlohmann::json snapshotFields() const override;
    static void describe(engine::Fields<EnsureLayer>& f);
};

} // namespace hopspire
