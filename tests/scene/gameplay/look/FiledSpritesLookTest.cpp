// The renderer looks only at the sprites filed near the camera. On the real maps, at the foot,
// mid-way and near the top (moving ledges, the frog landing, objects coming and going), every
// frame drawn that way is the very picture a run drawing by the walk over every sprite of the
// scene draws (headless runs repeat exactly, so the two runs meet the same frames).
#include "LookWorld.h"

#include "platform/render/SpriteRenderer.h"
#include "scenes/GameScene.h"
#include "units/BaseUnit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

struct Frame {
    int frame;
    int drawCalls;
    std::uint64_t picture; // a hash of every pixel
    bool operator==(const Frame&) const = default;
};

std::uint64_t hashPixels(SDL_Surface* s) {
    std::uint64_t h = 14695981039346656037ull;
    const auto* words = static_cast<const std::uint64_t*>(s->pixels);
    for (std::size_t i = 0, n = static_cast<std::size_t>(s->pitch) * s->h / 8; i < n; ++i)
        h = (h ^ words[i]) * 1099511628211ull;
    return h;
}

// Plays the map, puts the frog at four heights in turn and notes every third frame drawn there.
std::vector<Frame> play(const char* map, bool fullWalk, int& culled) {
    LookWorld look;
    hopspire::tower::TowerMap::mapOverride = map;
    look.render->setFullWalk(fullWalk);
    hopspire::GameScene* scene = look.w.play([](hopspire::SaveData& s) { s.GlobalSetting().isGuideEnd = true; });
    if (!scene) {
        ADD_FAILURE() << "no play scene";
        return {};
    }
    look.render->setDrawEveryFrame(true);
    engine::Engine& e = *look.w.eng;
    engine::SceneObject& frog = scene->character()->object();
    float bottom = std::numeric_limits<float>::max(), top = std::numeric_limits<float>::lowest();
    e.forEachObject([&](engine::SceneObject& o) {
        if (!o.getComponent<engine::SpriteRenderer>()) return;
        bottom = std::min(bottom, o.transform().position().y);
        top = std::max(top, o.transform().position().y);
    });
    std::vector<Frame> frames;
    for (float share : {0.0f, 0.3f, 0.6f, 0.9f}) {
        const engine::Vec3 at = frog.transform().position();
        frog.transform().setPosition({at.x, bottom + share * (top - bottom) + 2, at.z});
        // something joins and goes: the renderer gathers its sprites afresh meanwhile
        e.destroy(e.createObject("passing"));
        for (int i = 0; i < 90; ++i) {
            look.w.frames(1);
            if (i % 3 == 2)
                frames.push_back({e.frameCount(), look.render->renderer().drawCalls(),
                                  hashPixels(look.render->renderer().surface())});
        }
    }
    culled = look.render->culledSprites();
    return frames;
}

class FiledSpritesLook : public ::testing::TestWithParam<const char*> {};

TEST_P(FiledSpritesLook, EveryFrameIsThePictureOfTheFullWalk) {
    int culledFiled = 0, culledWalked = 0;
    const std::vector<Frame> filed = play(GetParam(), false, culledFiled);
    const std::vector<Frame> walked = play(GetParam(), true, culledWalked);
    ASSERT_EQ(filed.size(), walked.size());
    for (std::size_t i = 0; i < filed.size(); ++i)
        ASSERT_EQ(filed[i], walked[i]) << "frame " << walked[i].frame << ": " << filed[i].drawCalls << " against "
                                       << walked[i].drawCalls << " draw calls, or another picture";
    EXPECT_GT(culledWalked, 20) << "much of the map lay off screen";
}

INSTANTIATE_TEST_SUITE_P(Maps, FiledSpritesLook, ::testing::Values("levels/demo", "levels/tower"),
                         [](const auto& info) { return std::string(info.param).substr(7); });

} // namespace
