#pragma once
#include "platform/core/Fields.h"
#include "platform/core/Ref.h"
#include "platform/ui/UiMessageReceiver.h"
#include "ui/BaseLayer.h"

namespace engine::ui {
class Button;
class Text;
class Toggle;
} // namespace engine::ui

namespace hopspire {

// The settings: pauses the play clock while open, shows the climb's figures, holds the music
// and effects switches and asks for a restart through the confirmation layer. The template
// wires closeBtn to "OnCloseBtnListener".
class SetLayer : public BaseLayer, public engine::ui::UiMessageReceiver {
public:
    engine::Ref<engine::ui::Text> height;
    engine::Ref<engine::ui::Text> time;
    engine::Ref<engine::ui::Text> jumpTimes;
    engine::Ref<engine::ui::Button> closeBtn;
    engine::Ref<engine::ui::Button> restartGameBtn;
    engine::Ref<engine::ui::Toggle> muteMusicToggle;
    engine::Ref<engine::ui::Toggle> muteSoundToggle;

    void onCreate() override;
    void onOpenEnd() override;
    void updateLayer(BaseData* data) override;
    void addListener() override;
    void removeListener() override;
    void onCloseStart() override;
    void openAni() override;

    void OnRestartGameBtnListener();
    void OnRestartGameSure(BaseData* data);
    void OnMuteMusicListener(bool isOn);
    void onMuteSoundListener(bool isOn);
    void OnCloseBtnListener();

    bool onUiMessage(std::string_view message) override;

    // Brings the audio sources to the switches' stored choice; a record in which the player
    // never chose keeps both audible. Runs once at start-up, after the record is loaded.
    static void applyStoredAudioChoice();
    // The way a whole float prints without decimals and any other in its shortest form.
    static std::string numberText(float value);

    nlohmann::json snapshotFields() const override;
    static void describe(engine::Fields<SetLayer>& f);

private:
    // The first change of either switch makes both stored flags meaningful.
    void _rememberChoice();
};

} // namespace hopspire
