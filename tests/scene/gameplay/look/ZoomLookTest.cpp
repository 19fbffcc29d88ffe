// On the software renderer the wholly opaque rows of the backdrops, walls and earth are
// written into the screen by the renderer itself, copied, or while the camera zooms stretched
// to the nearest pixel with the rows around them blended. On the practice tower, still and
// through a zone's zoom out and back, every frame so drawn is byte for byte the frame SDL
// draws from the same calls.
#include "LookWorld.h"

#include "platform/render/Camera.h"
#include "scenes/GameScene.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Drawn {
    std::vector<std::vector<std::uint8_t>> frames;
    long long copies = 0, stretches = 0;
};

Drawn drawZoom(bool direct) {
    LookWorld look;
    hopspire::tower::TowerMap::mapOverride = "levels/demo";
    hopspire::GameScene* scene = look.w.play([](hopspire::SaveData& s) { s.GlobalSetting().isGuideEnd = true; });
    if (!scene) {
        ADD_FAILURE() << "no play scene";
        return {};
    }
    engine::Engine& e = *look.w.eng;
    engine::Camera* camera = nullptr;
    e.forEachObject([&](engine::SceneObject& o) {
        if (!camera && o.activeInHierarchy()) camera = o.getComponent<engine::Camera>();
    });
    if (!camera) {
        ADD_FAILURE() << "no camera";
        return {};
    }
    engine::SdlRenderer& renderer = look.render->renderer();
    renderer.setDirectBlits(direct);
    look.render->setDrawEveryFrame(true);
    const float still = camera->orthographicSize;
    auto draw = [&](float size) {
        camera->orthographicSize = size;
        look.render->render(e);
        look.render->endFrame(e);
        SDL_Surface* s = renderer.surface();
        const auto* bytes = static_cast<const std::uint8_t*>(s->pixels);
        return std::vector<std::uint8_t>(bytes, bytes + s->pitch * s->h);
    };
    for (int i = 0; i < 40; ++i) draw(still); // every picture settled at its own size
    Drawn d;
    d.frames.push_back(draw(still));
    const long long copies = renderer.directCopies(), stretches = renderer.directStretches();
    // out by a fifth over 24 frames and back, a new size every frame
    for (int i = 1; i <= 48; ++i) d.frames.push_back(draw(still * (1 + 0.2f * static_cast<float>(i <= 24 ? i : 48 - i) / 24)));
    d.copies = renderer.directCopies() - copies;
    d.stretches = renderer.directStretches() - stretches;
    camera->orthographicSize = still;
    return d;
}

TEST(ZoomLook, RowsWrittenByTheRendererAreSdlsToTheByte) {
    const Drawn ours = drawZoom(true);
    const Drawn sdl = drawZoom(false);
    ASSERT_EQ(ours.frames.size(), sdl.frames.size());
    EXPECT_GT(ours.stretches, 48) << "the zoom frames did not stretch their rows";
    EXPECT_GT(ours.copies, 0) << "the still frame did not copy its opaque rows";
    EXPECT_EQ(sdl.copies + sdl.stretches, 0) << "switched off, SDL draws them";
    for (std::size_t f = 0; f < ours.frames.size(); ++f) {
        const auto& a = ours.frames[f];
        const auto& b = sdl.frames[f];
        ASSERT_EQ(a.size(), b.size());
        if (a == b) continue;
        std::size_t at = 0;
        while (a[at] == b[at]) ++at;
        const int pitch = static_cast<int>(a.size()) / LookWorld::H;
        ADD_FAILURE() << "frame " << f << " differs first at pixel " << (at % pitch) / 4 << "," << at / pitch;
    }
    EXPECT_NE(ours.frames[0], ours.frames[24]) << "the camera did not zoom";
}

} // namespace
