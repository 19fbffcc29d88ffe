// A drawn frame of the play scene with nothing changing on it allocates nothing: it runs sixty
// times a second for as long as the game is open. Only frames where something new appears (the
// clock's next second, a new text) may allocate.
#include "scene/scenes/playscene/PlayWorld.h"

#include "platform/render/RenderSystem.h"
#include "platform/render/SdlRenderer.h"
#include "scene/AllocationCounter.h"
#include "ui/Dialog.h"

#include <algorithm>
#include <vector>

using allocation_counter::allocations;
using allocation_counter::counting;

namespace {

TEST(SteadyFrameAlloc, ADrawnFrameOfThePlaySceneAtRestAllocatesNothing) {
    engine::EngineConfig config;
    config.screenWidth = 540; // a small screen draws the same things, faster
    config.screenHeight = 1200;
    PlayWorld w(config);
    auto& render = w.eng->addSystem<engine::RenderSystem>(engine::SdlRenderer::createHeadless(540, 1200));
    render.setDrawEveryFrame(true);
    ASSERT_NE(w.play(), nullptr);
    // Warm up: the camera settles, the HUD and the companion draw their texts, lists grow.
    w.frames(240);
    ASSERT_GT(render.renderer().drawCalls(), 20) << "the play scene was not drawn";

    // The companion's bubble types its line letter by letter: each of those frames shows a
    // text never drawn before. Those frames are animation, not rest, and are not counted.
    std::vector<hopspire::Dialog*> bubbles;
    w.eng->forEachObject([&](engine::SceneObject& o) {
        if (auto* d = o.getComponent<hopspire::Dialog>()) bubbles.push_back(d);
    });
    auto typing = [&] {
        return std::any_of(bubbles.begin(), bubbles.end(), [](hopspire::Dialog* d) {
            return d->object().activeInHierarchy() && (d->isTyping() || d->isAppearing());
        });
    };

    constexpr int Frames = 240; // four seconds: the clock changes four times
    int framesThatAllocated = 0, counted = 0;
    long worst = 0;
    for (int i = 0; i < Frames; ++i) {
        const bool animating = typing();
        allocations = 0;
        counting = true;
        w.eng->runFrame(1.0f / 60);
        counting = false;
        if (animating || typing()) continue;
        ++counted;
        if (allocations > 0) ++framesThatAllocated;
        worst = std::max(worst, allocations);
    }
    EXPECT_GE(counted, Frames / 2);
    EXPECT_LE(framesThatAllocated, 8) << framesThatAllocated << " frames allocated, the worst " << worst << " times";
}

} // namespace
