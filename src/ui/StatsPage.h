#pragma once
#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

#include <string>

namespace engine {
class SceneObject;
}
namespace engine::ui {
class Button;
class Text;
class Toggle;
} // namespace engine::ui

namespace hopspire {

// The settings' second page, behind the trophy button: this climb's falls and floors, the
// bests over all climbs, the ghost's switch and "save replay". Sits on the trophy button,
// which stays awake while the page is hidden; the page closes with the settings.
class StatsPage : public engine::Component {
public:
    engine::Ref<engine::ui::Button> openBtn;
    engine::Ref<engine::SceneObject> page;
    engine::Ref<engine::ui::Button> backBtn;
    engine::Ref<engine::ui::Text> falls;
    engine::Ref<engine::ui::Text> heightLost;
    engine::Ref<engine::ui::Text> floors;
    engine::Ref<engine::ui::Text> bestTime;
    engine::Ref<engine::ui::Text> fewestJumps;
    engine::Ref<engine::ui::Text> finished;
    engine::Ref<engine::ui::Toggle> ghostToggle;
    engine::Ref<engine::ui::Button> replayBtn;
    engine::Ref<engine::ui::Text> replayNote;

    void awake() override;
    void onDisable() override;
    void onDestroy() override;

    void show(bool on);
    void refresh();

    // Writes this run's input as a replay in the data folder; the line telling the player.
    static std::string saveReplay();
    // "3 次 · 最大 15 米" for this climb.
    static std::string fallsText();

    static void describe(engine::Fields<StatsPage>& f);

private:
    bool _refreshing = false;
};

} // namespace hopspire
