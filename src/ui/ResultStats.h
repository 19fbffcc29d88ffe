#pragma once
#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

namespace engine::ui {
class Button;
class Text;
} // namespace engine::ui

namespace hopspire {

// The result layer's additions: the bests under the climb's own time and jump count (a new
// best says so), the climb's falls, and "save replay".
class ResultStats : public engine::Component {
public:
    static constexpr const char* kNewBest = "#e65100";
    static constexpr const char* kPlain = "#8a6a4a";

    engine::Ref<engine::ui::Text> bestTime;
    engine::Ref<engine::ui::Text> fewestJumps;
    engine::Ref<engine::ui::Text> falls;
    engine::Ref<engine::ui::Button> replayBtn;
    engine::Ref<engine::ui::Text> replayNote;

    void awake() override;
    void onEnable() override;
    void onDestroy() override;
    void refresh();

    static void describe(engine::Fields<ResultStats>& f);
};

} // namespace hopspire
