// A small scene from a template, drawn headless: sprites through a virtual camera whose
// extension pins its x, and a UI panel with a Chinese line. The PNG is read back and checked
// where the sprite and the text must be.
#include "platform/assets/AssetCatalog.h"
#include "platform/assets/AssetLoader.h"
#include "platform/assets/TemplateAsset.h"
#include "platform/assets/TemplateInstantiator.h"
#include "platform/core/Engine.h"
#include "platform/input/Touchscreen.h"
#include "platform/render/CameraExtension.h"
#include "platform/render/RenderContext.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/SdlRenderer.h"
#include "platform/render/VirtualCamera.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/UiComponents.h"
#include "support/SurfacePixel.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include "support/ScratchPath.h"

using namespace engine;

namespace {

// Keeps the camera on one column whatever it follows: only the body stage's x changes.
struct ColumnLock : CameraExtension {
    float lockedX = 0;
    std::vector<CameraStage> stages;
    static void describe(Fields<ColumnLock>& f) { f("lockedX", &ColumnLock::lockedX); }
    void postPipelineStageCallback(VirtualCamera&, CameraStage stage, CameraState& state, float) override {
        stages.push_back(stage);
        if (stage == CameraStage::Body) state.rawPosition.x = lockedX;
    }
};

using surface::Rgb;
using surface::pixel;

// How many pixels of a rectangle are dark (text) on the white panel.
int darkPixels(SDL_Surface* s, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            Rgb p = pixel(s, x, y);
            n += p.r < 60 && p.g < 60 && p.b < 60;
        }
    return n;
}

} // namespace

TEST(DemoScene, SpriteCameraExtensionAndChinesePanelReachThePicture) {
    const std::filesystem::path root = std::string(HOPSPIRE_TEST_DATA) + "/demo";
    std::string error;
    auto catalog = AssetCatalog::load(root, error);
    ASSERT_TRUE(catalog) << error;

    Engine e;
    auto& touch = e.addSystem<Touchscreen>();
    e.addSystem<ui::EventSystem>(&touch);
    auto& loader = e.addSystem<AssetLoader>(std::move(*catalog), true);
    e.addSystem<RenderContext>();
    auto& render = e.addSystem<RenderSystem>(SdlRenderer::createHeadless(1080, 2400));
    registerRenderComponents(e.registry());
    ui::registerUiComponents(e.registry());
    e.registry().add<ColumnLock>("LockX");

    auto asset = std::dynamic_pointer_cast<TemplateAsset>(loader.loadNow("Demo"));
    ASSERT_TRUE(asset);
    SceneObject* demo = instantiate(e, *asset);
    ASSERT_TRUE(demo);

    const scratch::Owned shotFile{scratch::path("hopspire_demo_scene").replace_extension(".png")};
    const auto& file = shotFile.path();
    render.requestScreenshot(3, file);
    for (int i = 0; i < 5; ++i) e.runFrame(1.0f / 60);

    // The camera followed the frog's y but the extension held x at 0, in the body stage first.
    auto* lock = demo->find("vcam")->getComponent<ColumnLock>();
    ASSERT_FALSE(lock->stages.empty());
    EXPECT_EQ(lock->stages.front(), CameraStage::Body);
    EXPECT_NEAR(render.cameraCenter().x, 0, 1e-3);
    EXPECT_NEAR(render.cameraCenter().y, 4, 1e-2);

    SDL_Surface* loaded = IMG_Load(file.string().c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    SDL_Surface* shot = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    ASSERT_EQ(shot->w, 1080);
    ASSERT_EQ(shot->h, 2400);

    // Ortho size 12 on 2400 px: 100 px a unit. The frog (3, 4) is 3 units right of the pinned
    // centre and level with it: a green square around (840, 1200).
    Rgb frog = pixel(shot, 840, 1200);
    EXPECT_LT(std::abs(frog.g - 192), 16);
    EXPECT_LT(frog.r, 60);
    Rgb sky = pixel(shot, 100, 600);
    EXPECT_LT(std::abs(sky.b - 77), 12);

    // The white panel sits 200 px above the bottom, 200 px tall and 900 wide, with the line inside.
    Rgb panel = pixel(shot, 100, 2400 - 210);
    EXPECT_GT(panel.r, 240);
    EXPECT_GT(darkPixels(shot, 90, 2400 - 400, 990, 2400 - 200), 2000);
    EXPECT_EQ(darkPixels(shot, 90, 2400 - 600, 990, 2400 - 420), 0); // above the panel: only sky
    SDL_FreeSurface(shot);
}
