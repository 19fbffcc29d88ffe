#include "scene/gameplay/look/LookWorld.h"

#include "core/Game.h"
#include "core/RootRefs.h"
#include "core/TLayer.h"
#include "gameplay/Lift.h"
#include "gameplay/LiftTrigger.h"
#include "gameplay/tower/TowerMap.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/VirtualCamera.h"
#include "scenes/GameScene.h"
#include "ui/BaseLayer.h"
#include "ui/UIMgr.h"
#include "units/BaseUnit.h"

#include <algorithm>
#include <string>

namespace {

using hopspire::Game;

// The camera's clear colour, which nothing of the map is drawn in.
bool clearColour(SDL_Color c) { return c.r == 0x8f && c.g == 0xd0 && c.b == 0xf0; }

// The lift's camera looks wider than the others: with the frog at the far right of the lift's
// floor its view reached past the backdrop's edge, a strip of bare clear colour down the
// screen's right side. The view stays on what the map draws.
TEST(ViewEdge, TheLiftsCameraShowsNothingBeyondTheBackdrop) {
    struct Case {
        const char* map;
        const char* floor;
    };
    for (const Case& c : {Case{"levels/demo", "floor1"}, Case{"levels/tower", "floor3"}}) {
        SCOPED_TRACE(c.map);
        LookWorld look;
        hopspire::tower::TowerMap::mapOverride = c.map;
        hopspire::GameScene* scene = look.w.play([](hopspire::SaveData& s) { s.GlobalSetting().isGuideEnd = true; });
        ASSERT_NE(scene, nullptr);
        engine::SceneObject* frog = &scene->character()->object();
        auto* body = frog->getComponent<engine::Rigidbody2D>();
        const engine::Bounds2D f = frog->getComponent<engine::BoxCollider2D>()->bounds();
        const float half = (f.max.x - f.min.x) / 2;
        engine::SceneObject* lift = scene->object().find(std::string("tower/map/") + c.floor + "/lift");
        ASSERT_NE(lift, nullptr);
        const engine::Bounds2D area = lift->getComponent<engine::BoxCollider2D>()->bounds();
        const engine::Bounds2D base = lift->find("base")->getComponent<engine::BoxCollider2D>()->bounds();

        // As far right on the lift's floor as the frog can stand inside the area.
        const float x = std::min(base.max.x, area.max.x) - half - 0.05f;
        for (int settle = 0; settle < 3; ++settle) {
            frog->transform().setPosition({x, base.max.y + 0.7f, 0});
            body->setVelocity({0, 0});
            look.w.frames(settle < 2 ? 2 : 90);
        }
        ASSERT_TRUE(Game::root->rightCam->object().activeSelf()) << "the lift's camera is not the one live";
        // The ride's offer, dimming the screen, out of the way.
        if (hopspire::BaseLayer* ads = Game::uiMgr->getLayer(hopspire::TLayer::AdsLayer);
            ads && ads->object().activeInHierarchy())
            Game::uiMgr->closeLayer(hopspire::TLayer::AdsLayer);
        look.w.frames(60);
        const auto picture = look.capture(std::string("lift-edge-") + (c.map + 7));
        ASSERT_TRUE(picture);

        // Both edges, from the bottom of the screen up to under the HUD.
        for (const int column : {0, 1, LookWorld::W - 2, LookWorld::W - 1}) {
            int bare = 0;
            for (int y = LookWorld::H / 4; y < LookWorld::H; ++y) bare += clearColour(picture.at(column, y));
            EXPECT_EQ(bare, 0) << "column " << column << " shows the clear colour in " << bare << " rows, frog at x "
                               << frog->transform().position().x;
        }
    }
    hopspire::tower::TowerMap::mapOverride.clear();
}

} // namespace
