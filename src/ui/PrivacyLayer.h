#pragma once
#include "platform/core/Fields.h"
#include "platform/core/Ref.h"
#include "ui/BaseLayer.h"

namespace engine::ui {
class Button;
}

namespace hopspire {

// The privacy consent: accepting records it and lets the ad service prepare; refusing ends
// the application.
class PrivacyLayer : public BaseLayer {
public:
    engine::Ref<engine::ui::Button> refuseBtn;
    engine::Ref<engine::ui::Button> acceptBtn;

    void addListener() override;

    void OnRefuseBtnListener();
    void RefusePrivacy();
    void OnAcceptBtnListener();
    void AcceptPrivacy();

    nlohmann::json snapshotFields() const override;
    static void describe(engine::Fields<PrivacyLayer>& f);
};

} // namespace hopspire
