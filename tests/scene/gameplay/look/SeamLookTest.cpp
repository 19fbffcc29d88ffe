#include "scene/gameplay/look/LookWorld.h"

#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "gameplay/tower/TowerMap.h"
#include "scenes/GameScene.h"
#include "units/BaseUnit.h"

#include <array>
#include <cmath>
#include <string>

namespace {

class FloorSeam : public ::testing::Test {
protected:
    void TearDown() override { hopspire::tower::TowerMap::mapOverride.clear(); }
};

using Rgb = std::array<double, 3>;

double distance(const Rgb& p, const Rgb& q) {
    return std::sqrt((p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) + (p[2] - q[2]) * (p[2] - q[2]));
}

// Mean colour of the part of `picture` between world heights `from` and `to` and world x
// `left` to `right` (every second column).
Rgb stripMean(LookWorld& look, const LookWorld::Picture& picture, float left, float right, float from, float to) {
    const engine::Vec2 a = look.render->worldToScreen({left, to}), b = look.render->worldToScreen({right, from});
    Rgb sum{};
    int n = 0;
    for (int y = std::max(0, int(a.y)); y < std::min(LookWorld::H, int(b.y)); ++y)
        for (int x = std::max(0, int(a.x)); x < std::min(LookWorld::W, int(b.x)); x += 2) {
            const SDL_Color c = picture.at(x, y);
            sum[0] += c.r, sum[1] += c.g, sum[2] += c.b;
            ++n;
        }
    EXPECT_GT(n, 100) << "the strip " << from << " to " << to << " is off screen";
    for (double& v : sum) v /= std::max(n, 1);
    return sum;
}

// Where one floor's backdrop meets the next, the picture blends from one theme into the other
// instead of changing at a line: strips just below and just above the seam look alike, while
// strips a few units away on either side still show two different floors. Every seam of the
// tower is looked at with the frog standing on the first ledge above it.
TEST_F(FloorSeam, TwoFloorsBackdropsBlendWhereTheyMeet) {
    LookWorld look;
    hopspire::tower::TowerMap::mapOverride = "levels/tower";
    hopspire::GameScene* scene = look.w.play([](hopspire::SaveData& s) { s.GlobalSetting().isGuideEnd = true; });
    ASSERT_NE(scene, nullptr);
    look.w.frames(60);
    engine::SceneObject* frog = &scene->character()->object();
    auto* body = frog->getComponent<engine::Rigidbody2D>();
    const float floorHeight = 160;

    for (int upper = 2; upper <= 5; ++upper) {
        SCOPED_TRACE("floor " + std::to_string(upper - 1) + " meeting floor " + std::to_string(upper));
        engine::SceneObject* ledge = scene->object().find("tower/map/floor" + std::to_string(upper) + "/ledge1");
        ASSERT_NE(ledge, nullptr);
        const engine::Bounds2D top = ledge->getComponent<engine::BoxCollider2D>()->bounds();
        for (int settle = 0; settle < 3; ++settle) {
            frog->transform().setPosition({(top.min.x + top.max.x) / 2, top.max.y + 0.7f, 0});
            body->setVelocity({0, 0});
            look.w.frames(settle < 2 ? 2 : 150);
        }
        const auto picture = look.capture("seam" + std::to_string(upper));
        ASSERT_TRUE(picture);

        // Mean colour of a strip of the backdrop between two heights, right of the ledges
        // (x 2 to 10: nothing but backdrop around these seams).
        auto strip = [&](float from, float to) { return stripMean(look, picture, 2, 10, from, to); };
        const float seam = floorHeight * (upper - 1);
        const double near = distance(strip(seam - 1, seam), strip(seam, seam + 1));
        const double far = distance(strip(seam - 9, seam - 7), strip(seam + 7, seam + 9));
        EXPECT_GT(far, 15) << "the two floors should still look like two floors";
        EXPECT_LT(near, 0.35 * far) << "a hard seam: the strips either side of it differ by " << near << " against "
                                    << far << " between the floors";
    }
}

// Above the map's top the camera sees the map's sky, which the last floor fades into, not a
// flat band of the camera's colour meeting the floor at a line (a fifth of the screen at the
// goal). The frog stands on a ledge near the goal, where a player looks at the top; the strips
// are looked at beside it (the camera follows it sideways), clear of the goal and the walls.
TEST_F(FloorSeam, TheTopFloorFadesIntoTheSky) {
    struct Case {
        const char* map;
        const char* ledge;
        float fromX, toX; // of the strips, from the frog
    };
    for (const Case& c : {Case{"levels/tower", "tower/map/floor5/ledge20", 2, 7},
                          Case{"levels/demo", "tower/map/floor1/p10", -7, -2}}) {
        SCOPED_TRACE(c.map);
        LookWorld look;
        hopspire::tower::TowerMap::mapOverride = c.map;
        hopspire::GameScene* scene = look.w.play([](hopspire::SaveData& s) { s.GlobalSetting().isGuideEnd = true; });
        ASSERT_NE(scene, nullptr);
        look.w.frames(60);
        engine::SceneObject* frog = &scene->character()->object();
        auto* body = frog->getComponent<engine::Rigidbody2D>();
        engine::SceneObject* ledge = scene->object().find(c.ledge);
        ASSERT_NE(ledge, nullptr);
        const engine::Bounds2D on = ledge->getComponent<engine::BoxCollider2D>()->bounds();
        for (int settle = 0; settle < 3; ++settle) {
            frog->transform().setPosition({(on.min.x + on.max.x) / 2, on.max.y + 0.7f, 0});
            body->setVelocity({0, 0});
            // Long enough for the new floor's banner to have gone from under the HUD.
            look.w.frames(settle < 2 ? 2 : 240);
        }
        const auto picture = look.capture(std::string("top-") + (c.map + 7));
        ASSERT_TRUE(picture);
        const float x = frog->transform().position().x;
        auto strip = [&](float from, float to) { return stripMean(look, picture, x + c.fromX, x + c.toX, from, to); };
        const float top = hopspire::tower::TowerMap::loaded().top;
        const double near = distance(strip(top - 1, top), strip(top, top + 1));
        // The HUD covers the screen from some 3.8 units above the top.
        const double far = distance(strip(top - 5, top - 3), strip(top + 2.5f, top + 3.5f));
        EXPECT_GT(far, 15) << "the sky should not look like more of the floor";
        EXPECT_LT(near, 0.35 * far) << "a hard line at the top: the strips either side of it differ by " << near
                                    << " against " << far << " between the floor and the sky";
    }
}

} // namespace
