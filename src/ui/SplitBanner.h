#pragma once
#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

#include <cstdint>

namespace engine {
class SceneObject;
}
namespace engine::ui {
class Text;
}

namespace hopspire {

// The HUD's split: when a floor of the map is first reached in a climb (and at the goal), a
// pill under the top band shows the time and the difference from the best, green when
// ahead and red when behind, for a few seconds.
class SplitBanner : public engine::Component {
public:
    static constexpr const char* kAhead = "#7cf06a";
    static constexpr const char* kBehind = "#ff6b5a";

    engine::Ref<engine::SceneObject> pill;
    engine::Ref<engine::ui::Text> label;
    float showSeconds = 3;

    void start() override;
    void update(float dt) override;

    static void describe(engine::Fields<SplitBanner>& f) {
        f("pill", &SplitBanner::pill);
        f("label", &SplitBanner::label);
        f("showSeconds", &SplitBanner::showSeconds);
    }

private:
    std::uint32_t _seen = 0;
    float _left = 0;
};

} // namespace hopspire
