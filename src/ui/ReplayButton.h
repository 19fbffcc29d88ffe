#pragma once
#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/Ref.h"

#include <string>

namespace engine::ui {
class Text;
}

namespace hopspire {

// "Save replay", on the button it sits on: a press writes this run's input as a replay in
// the data folder and `note` tells the player how that went. Each time the button shows, the
// note reads `caption` again.
class ReplayButton : public engine::Component {
public:
    engine::Ref<engine::ui::Text> note;
    std::string caption;

    void awake() override;
    void onEnable() override;
    void onDestroy() override;

    // Writes the replay; the line for the player ("已保存 replay-1.jsonl").
    static std::string save();

    static void describe(engine::Fields<ReplayButton>& f) {
        f("note", &ReplayButton::note);
        f("caption", &ReplayButton::caption);
    }
};

} // namespace hopspire
