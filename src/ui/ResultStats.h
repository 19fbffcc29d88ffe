#pragma once
#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/Ref.h"

namespace engine::ui {
class Text;
}

namespace hopspire {

// The result layer's additions: the bests under the climb's own time and jump count (a new
// best says so) and the climb's falls ("save replay" beside them is a ReplayButton).
class ResultStats : public engine::Component {
public:
    static constexpr const char* kNewBest = "#e65100";
    static constexpr const char* kPlain = "#8a6a4a";

    engine::Ref<engine::ui::Text> bestTime;
    engine::Ref<engine::ui::Text> fewestJumps;
    engine::Ref<engine::ui::Text> falls;

    void onEnable() override;
    void refresh();

    static void describe(engine::Fields<ResultStats>& f);
};

} // namespace hopspire
