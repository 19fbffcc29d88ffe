// Sprites wholly off screen are left out before any drawing work; one that only reaches in
// with a corner (rotated, or large) is still drawn.
#include "platform/core/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/SdlRenderer.h"
#include "platform/render/SpriteRenderer.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

const std::string Square = std::string(HOPSPIRE_TEST_DATA) + "/render/square.svg";

struct Case {
    const char* what;
    Vec3 position; // camera at the origin, 12 units from the centre to the top and bottom
    Vec2 size;
    float rotation;
    bool drawn;
};

} // namespace

TEST(RenderCulling, SpritesOffScreenAreSkippedAndThoseReachingInAreDrawn) {
    const Case cases[] = {
        {"centre", {0, 0, 0}, {1, 1}, 0, true},
        {"far above the screen", {0, 500, 0}, {1, 1}, 0, false},
        {"far to the left", {-300, 0, 0}, {1, 1}, 0, false},
        {"just below the bottom edge, even turned", {0, -12.8f, 0}, {1, 1}, 0, false},
        {"centre below the edge, top edge inside", {0, -12.4f, 0}, {1, 1}, 0, true},
        {"rotated so a corner reaches in", {0, -12.65f, 0}, {1, 1}, 45, true},
        {"wide enough to span the screen from outside", {-30, 0, 0}, {100, 1}, 0, true},
    };
    for (const Case& c : cases) {
        Engine e;
        auto& render = e.addSystem<RenderSystem>(SdlRenderer::createHeadless(1080, 2400));
        render.setDrawEveryFrame(true);
        e.createObject("Main Camera").addComponent<Camera>().orthographicSize = 12;
        auto& o = e.createObject("sprite");
        o.transform().setPosition(c.position);
        o.transform().setRotation(c.rotation);
        auto& s = o.addComponent<SpriteRenderer>();
        s.sprite = Square;
        s.size = c.size;
        e.runFrame(1.0f / 60);
        EXPECT_EQ(render.renderer().drawCalls(), c.drawn ? 1 : 0) << c.what;
        EXPECT_EQ(render.culledSprites(), c.drawn ? 0 : 1) << c.what;
    }
}
