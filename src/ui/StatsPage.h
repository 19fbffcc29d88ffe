#pragma once
#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/Ref.h"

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
// bests over all climbs and the ghost's switch ("save replay" on it is a ReplayButton). Sits
// on the trophy button, which stays awake while the page is hidden; the page closes with the
// settings.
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

    void awake() override;
    void onDisable() override;
    void onDestroy() override;

    void show(bool on);
    void refresh();

    // "3 次 · 最大 15 米" for this climb.
    static std::string fallsText();

    static void describe(engine::Fields<StatsPage>& f);

private:
    bool _refreshing = false;
};

} // namespace hopspire
