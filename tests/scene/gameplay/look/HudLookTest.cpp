#include "scene/gameplay/look/LookWorld.h"

#include "core/EEvent.h"
#include "core/EventMgr.h"
#include "core/Game.h"
#include "core/TLayer.h"
#include "data/DataMgr.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiComponents.h"
#include "scenes/GameScene.h"
#include "ui/BaseLayer.h"
#include "ui/UIMgr.h"

#include <string>

namespace {

// The HUD's clock counts minutes past 99, up to the record's cap of 5999:59 (a climb's time sums
// over every session): however long, it stays clear of the height figure's icon beside it, and
// still shows.
TEST(HudLook, ALongClimbsClockStaysClearOfTheHeightIcon) {
    struct Case {
        float seconds;
        const char* shows;
    };
    for (const Case& c : {Case{6000.5f, "100:00"}, Case{60002.5f, "1000:02"}, Case{400000.0f, "5999:59"}}) {
        SCOPED_TRACE(c.shows);
        LookWorld look;
        hopspire::GameScene* scene = look.w.play([&](hopspire::SaveData& s) {
            s.GlobalSetting().isGuideEnd = true;
            s.UpdateTime(c.seconds);
        });
        ASSERT_NE(scene, nullptr);
        hopspire::Game::evnetMgr->sendEvent(hopspire::EEvent::FirstJump); // the clock runs
        look.w.frames(2);
        hopspire::BaseLayer* hud = hopspire::Game::uiMgr->getLayer(hopspire::TLayer::MainSceneLayer);
        ASSERT_NE(hud, nullptr);
        engine::SceneObject* clock = hud->object().find("timeTxt");
        engine::SceneObject* icon = hud->object().find("heightIcon");
        ASSERT_TRUE(clock && icon);
        EXPECT_EQ(clock->getComponent<engine::ui::Text>()->text, c.shows);
        const auto picture = look.capture("clock");
        ASSERT_TRUE(picture);
        const auto at = engine::ui::screenCenterOf(*icon);
        ASSERT_TRUE(at);
        // The icon is 80 design units wide on a 1080-wide canvas.
        const int iconLeft = static_cast<int>(at->x - 40.0f * LookWorld::W / 1080);
        auto whiteIn = [&](int x0, int x1) {
            int n = 0;
            for (int y = static_cast<int>(at->y) - 25; y < static_cast<int>(at->y) + 25; ++y)
                for (int x = x0; x < x1; ++x) {
                    const SDL_Color p = picture.at(x, y);
                    if (p.r > 200 && p.g > 200 && p.b > 200) ++n;
                }
            return n;
        };
        EXPECT_EQ(whiteIn(iconLeft - 8, iconLeft), 0) << "the clock runs into the icon";
        EXPECT_GT(whiteIn(iconLeft - 110, iconLeft - 60), 50) << "the clock's digits are not drawn";
    }
}

} // namespace
