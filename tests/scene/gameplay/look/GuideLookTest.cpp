#include "scene/gameplay/look/LookWorld.h"

#include "platform/core/SceneObject.h"
#include "platform/ui/RectTransform.h"

#include <string>

namespace {

// Where the solid white arrow head sits in the arrow's rectangle: the mean x of its white
// pixels against the rectangle's middle (negative: it points left).
float headSide(const LookWorld::Picture& p, const engine::RectF& r) {
    double sum = 0;
    int n = 0;
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.h); ++y)
        for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.w); ++x) {
            const SDL_Color c = p.at(x, y);
            if (c.r > 235 && c.g > 235 && c.b > 235) {
                sum += x;
                ++n;
            }
        }
    if (n < 20) return 0;
    return static_cast<float>(sum / n - (r.x + r.w / 2));
}

// The guide says: press the left half to jump left, the right half to jump right. Each
// hand's arrow must point the way its half jumps.
TEST(GuideLook, EachArrowPointsTheWayItsHalfOfTheScreenJumps) {
    LookWorld look;
    ASSERT_NE(look.w.play(), nullptr);
    look.w.frames(30);
    engine::SceneObject* guide = look.w.rootObj->find("UIRoot/GuideLayer");
    ASSERT_TRUE(guide && guide->activeInHierarchy()) << "the guide is not shown on a first play";
    const LookWorld::Picture shot = look.capture("guide");
    ASSERT_TRUE(shot);

    struct Arrow {
        const char* name;
        float sign; // -1 left, +1 right
    };
    for (const Arrow a : {Arrow{"leftArrow", -1}, Arrow{"rightArrow", 1}}) {
        SCOPED_TRACE(a.name);
        engine::SceneObject* arrow = guide->find(a.name);
        ASSERT_NE(arrow, nullptr);
        const engine::RectF r = arrow->getComponent<engine::ui::RectTransform>()->screenRect();
        ASSERT_GT(r.w, 10);
        // On its own half of the screen...
        EXPECT_EQ(r.x + r.w / 2 < LookWorld::W / 2.0f, a.sign < 0);
        // ...and pointing that way, clearly.
        const float side = headSide(shot, r);
        EXPECT_GT(side * a.sign, r.w * 0.05f) << "head at " << side << " px from the middle";
    }
}

} // namespace
