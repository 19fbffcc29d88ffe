#pragma once
#include "platform/core/Fields.h"
#include "platform/core/Ref.h"
#include "platform/ui/UiMessageReceiver.h"
#include "scenes/BaseScene.h"

#include <string>

namespace engine::ui {
class Text;
}

namespace hopspire {

// The title: starts the music, shows the two counters and waits for the login button
// (its Button sends "onLoginButtonClick" to this component).
class MainScene : public BaseScene, public engine::ui::UiMessageReceiver {
public:
    engine::Ref<engine::ui::Text> incrementalFrog;
    engine::Ref<engine::ui::Text> incrementalRate;

    void init(callback call) override;
    void onEnterStart() override;
    void onEnterEnd() override;
    // With the account wrapper: the store login, whose compliance result opens the play
    // scene. Without it there is no login to wait for, so the play scene opens directly.
    void onLoginButtonClick();
    void IncrementalCounter();

    bool onUiMessage(std::string_view message) override;

    // Seconds from the counters' reference moment (12 June 2023, 00:00:00 local) to the
    // engine's local clock, with the fraction of the current second.
    static double secondsSinceReference(const engine::Engine& engine);
    // The two texts for T seconds since the reference moment.
    static std::string frogCountText(double seconds);
    static std::string passRateText(double seconds);

    static void describe(engine::Fields<MainScene>& f);
};

} // namespace hopspire
