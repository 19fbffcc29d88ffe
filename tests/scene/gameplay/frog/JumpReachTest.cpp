#include "FrogScene.h"

#include <algorithm>
#include <iostream>

namespace frogtest {
namespace {

using JumpReach = FrogScene;

// The frog template's mass, gravity scale and friction decide how far a charge carries.
// The main camera shows about 53 world units of height on a 1080 x 2400 screen: the full
// charge should clear about a third of it, a tap only a small hop.
TEST_F(JumpReach, FullChargeClearsAThirdOfTheScreenAndATapIsAHop) {
    struct Case {
        float force;
        float minHeight, maxHeight;
    };
    const float third = 53.0f / 3.0f;
    const Case cases[] = {{5, 0.1f, 1.0f}, {20, 3.5f, 8}, {36, 0.85f * third, 1.15f * third}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.force);
        settle();
        const Vec3 start = frogObject->transform().position();
        jump(kRightSide, static_cast<int>((c.force - 5) / 0.5f + 0.5f));
        float apex = start.y, touchDownX = start.x;
        bool descending = false, touched = false;
        for (int i = 0; i < 1000; ++i) {
            step();
            const Vec3 p = frogObject->transform().position();
            apex = std::max(apex, p.y);
            if (rb->velocity().y < 0) descending = true;
            if (descending && !touched && p.y <= start.y + 0.01f) {
                touched = true;
                touchDownX = p.x;
            }
            if (touched && !pc->isJumping()) break;
        }
        ASSERT_TRUE(touched);
        const float height = apex - start.y;
        const float flight = touchDownX - start.x;
        const float rest = frogObject->transform().position().x - start.x;
        std::cout << "charge " << c.force << ": height " << height << ", width at touch-down " << flight
                  << ", width at rest " << rest << "\n";
        RecordProperty("height_" + std::to_string(static_cast<int>(c.force)), std::to_string(height));
        RecordProperty("width_" + std::to_string(static_cast<int>(c.force)), std::to_string(rest));
        EXPECT_GE(height, c.minHeight);
        EXPECT_LE(height, c.maxHeight);
        // The landing holds: friction stops the frog within a short slide of where it came down.
        EXPECT_LT(rest - flight, 0.15f * flight + 0.3f);
        EXPECT_GT(flight, 0);
    }
}

} // namespace
} // namespace frogtest
