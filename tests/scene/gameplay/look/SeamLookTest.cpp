#include "scene/gameplay/look/LookWorld.h"

#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/Rigidbody2D.h"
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
        auto strip = [&](float from, float to) {
            const engine::Vec2 a = look.render->worldToScreen({2, to}), b = look.render->worldToScreen({10, from});
            Rgb sum{};
            int n = 0;
            for (int y = std::max(0, int(a.y)); y < std::min(LookWorld::H, int(b.y)); ++y)
                for (int x = std::max(0, int(a.x)); x < std::min(LookWorld::W, int(b.x)); x += 2) {
                    const SDL_Color c = picture.at(x, y);
                    sum[0] += c.r, sum[1] += c.g, sum[2] += c.b;
                    ++n;
                }
            EXPECT_GT(n, 100) << "the strip " << from << " to " << to << " is off screen";
            for (double& s : sum) s /= std::max(n, 1);
            return sum;
        };
        const float seam = floorHeight * (upper - 1);
        const double near = distance(strip(seam - 1, seam), strip(seam, seam + 1));
        const double far = distance(strip(seam - 9, seam - 7), strip(seam + 7, seam + 9));
        EXPECT_GT(far, 15) << "the two floors should still look like two floors";
        EXPECT_LT(near, 0.35 * far) << "a hard seam: the strips either side of it differ by " << near << " against "
                                    << far << " between the floors";
    }
}

} // namespace
