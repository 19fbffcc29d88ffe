/*
 * Draws small scenes without a window and checks the pixels, the number of draw calls and the log.
 * Most tests build a scene, place sprites or particles at world positions, ask for a screenshot of
 * a given frame, run the engine past it and read colours from the saved picture. Positions are
 * chosen so that world units turn into round pixel numbers. One test compares two ways of drawing
 * the same scene byte by byte, and the last one needs no engine, as it feeds JSON straight to a
 * component's field reader.
 */
#include "platform/assets/AssetLoader.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderContext.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/SdlRenderer.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/VirtualCamera.h"
#include "support/ScratchPath.h"
#include "support/SurfacePixel.h"

#include <nlohmann/json.hpp>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace engine;

namespace {

constexpr float FrameTime = 1.0f / 60;
const std::string Data = std::string(HOPSPIRE_TEST_DATA) + "/render/";

using surface::Rgb;
using surface::pixel;
// Compares channel by channel, so smoothing and rounding in the drawing do not fail a test. The
// text check passes a wider tolerance, to count only pixels that clearly differ from the
// background.
bool near(Rgb p, Rgb q, int tol = 12) {
    return std::abs(p.r - q.r) <= tol && std::abs(p.g - q.g) <= tol && std::abs(p.b - q.b) <= tol;
}

const Rgb Background{26, 51, 77}; // {0.1, 0.2, 0.3}
// square.svg is plain green. halves.svg is red on the left and blue on the right, so a flip or a
// turn shows in which colour lies where.
const Rgb Green{32, 192, 64}, Red{224, 32, 32}, Blue{32, 64, 224};

// Draws one text line over the world, as a canvas would.
struct Label : ScreenPass {
    std::string text;
    // In screen pixels with y growing downwards, unlike the sprites, which are placed in world
    // units.
    RectF box;
    void drawScreen(Renderer& r) override {
        TextStyle style;
        style.fontSize = 64;
        style.color = {1, 1, 1, 1};
        style.alignment = TextAnchor::MiddleCenter;
        r.drawText(text, box, style);
    }
};

// Notes on which frames a renderer was there to draw with during onGUI.
struct GuiProbe : Component {
    std::vector<int> drawnFrames;
    void onGUI() override {
        // The renderer pointer is set only in frames that are really drawn, so the list shows
        // which frames were skipped.
        if (engine().system<RenderContext>()->renderer) drawnFrames.push_back(engine().frameCount());
    }
};

// A headless scene filmed by a camera of ortho size 12 at the origin: 100 px per unit,
// world (0, 0) at screen (540, 1200).
struct Scene {
    // One folder per test and process: CTest runs the tests of this file side by side, and
    // builds of other checkouts may run the same test at the same time. First, so that it goes
    // last, after the renderer that writes to it.
    scratch::Owned scratchDir{scratch::path("hopspire_render")};
    const std::filesystem::path& dir = scratchDir.path();
    Engine engine;
    RenderContext& context = engine.addSystem<RenderContext>();
    RenderSystem& render = engine.addSystem<RenderSystem>(SdlRenderer::createHeadless(1080, 2400));
    SceneObject& cameraObject = engine.createObject("Main Camera");
    Camera& camera = cameraObject.addComponent<Camera>();

    Scene() {
        // The orthographic size is half the height shown: 2400 px over 24 units gives 100 px per
        // unit. World (x, y) therefore lands on screen (540 + 100x, 1200 - 100y).
        camera.orthographicSize = 12;
        camera.backgroundColor = {0.1f, 0.2f, 0.3f, 1};
    }
    SpriteRenderer& sprite(const char* name, const std::string& file, Vec3 at, Vec2 size,
                           SceneObject* parent = nullptr) {
        auto& o = engine.createObject(name, parent);
        // Set after the object has its parent and as a world position, so the caller gives world
        // coordinates for children too.
        o.transform().setPosition(at);
        auto& s = o.addComponent<SpriteRenderer>();
        s.sprite = Data + file;
        s.size = size;
        return s;
    }
    // Runs until frame `frame` is done with a screenshot of it, and reads it back.
    SDL_Surface* shoot(int frame, const std::string& name) {
        // The frame must not have run yet, as the request is made first and the loop then runs up
        // to and including it. A second call in the same scene needs a higher number. The caller
        // owns the surface returned, which is null if the file can't be read.
        auto file = dir / name;
        render.requestScreenshot(frame, file);
        while (engine.frameCount() <= frame) engine.runFrame(FrameTime);
        return IMG_Load(file.string().c_str());
    }
};

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Shot = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

TEST(RenderScene, ScreenshotShowsSpriteAndTextAndOnlyRequestedFramesAreDrawn) {
    Scene scene;
    scene.sprite("frog", "square.svg", {3, 4, 0}, {2, 2});
    Label label;
    label.text = "已有612只蛙通过挑战";
    label.box = {40, 1900, 1000, 200};
    scene.context.addPass(&label);
    auto& probe = scene.engine.createObject("probe").addComponent<GuiProbe>();
    // Requested ahead of the call below, which runs frames 0 to 4, so one run yields two pictures
    // and frames 0, 2 and 3 have none to draw.
    scene.render.requestScreenshot(1, scene.dir / "early.png");

    Shot shot(scene.shoot(4, "scene.png"));
    ASSERT_NE(shot, nullptr);
    EXPECT_TRUE(std::filesystem::exists(scene.dir / "early.png"));
    ASSERT_EQ(shot->w, 1080);
    ASSERT_EQ(shot->h, 2400);
    SDL_Surface* s = shot.get();

    // the 2x2 sprite at world (3, 4) covers screen (740..940, 700..900)
    EXPECT_TRUE(near(pixel(s, 840, 800), Green));
    EXPECT_TRUE(near(pixel(s, 745, 705), Green));
    EXPECT_TRUE(near(pixel(s, 735, 800), Background));
    EXPECT_TRUE(near(pixel(s, 840, 905), Background));
    EXPECT_TRUE(near(pixel(s, 840, 695), Background));
    EXPECT_TRUE(near(pixel(s, 540, 1200), Background));

    int textPixels = 0, strayPixels = 0;
    for (int y = 1900; y < 2100; ++y)
        for (int x = 0; x < 1080; ++x) textPixels += !near(pixel(s, x, y), Background, 30);
    // The 400 rows above the label's box hold no sprite, so a differing pixel here would be text
    // that left its box.
    for (int y = 1500; y < 1900; ++y)
        for (int x = 0; x < 1080; ++x) strayPixels += !near(pixel(s, x, y), Background, 30);
    EXPECT_GT(textPixels, 5000) << "the label is drawn";
    EXPECT_EQ(strayPixels, 0);

    EXPECT_EQ(probe.drawnFrames, (std::vector<int>{1, 4})) << "headless frames without a screenshot are skipped";
}

TEST(RenderScene, SortingOrderThenHierarchyOrderAndNegativeScaleFlips) {
    Scene scene;
    // three overlapping squares at the centre: the lowest order first, then hierarchy order
    auto& top = scene.sprite("top", "halves.svg", {0, 0, 0}, {2, 1});
    // Created first, so by hierarchy order alone it would be covered by the green squares. Only
    // its sorting order puts it on top.
    top.sortingOrder = 5;
    scene.sprite("under", "square.svg", {0, 0, 0}, {4, 4}).sortingOrder = 0;
    scene.sprite("under2", "square.svg", {0, 0, 0}, {1, 1}).sortingOrder = 0;

    // a mirrored copy through negative scale, placed through a parent's render offset
    auto& holder = scene.engine.createObject("holder");
    holder.transform().setPosition({0, -6, 0});
    holder.transform().setRenderOffset({1, 0, 0});
    // The holder stands at x = 0 but is drawn one unit to the right. The child's own position
    // stays at x = 0, so it appears at x = 1 only if it takes on its parent's render offset.
    auto& mirrored = scene.sprite("mirrored", "halves.svg", {0, -6, 0}, {2, 1}, &holder);
    mirrored.object().transform().setLocalScale({-1, 1, 1});

    // a quarter turn counter-clockwise in the world puts the red half at the bottom
    auto& turned = scene.sprite("turned", "halves.svg", {0, 6, 0}, {2, 1});
    turned.object().transform().setRotation(90);

    Shot shot(scene.shoot(0, "order.png"));
    ASSERT_NE(shot, nullptr);
    SDL_Surface* s = shot.get();
    EXPECT_TRUE(near(pixel(s, 490, 1200), Red)) << "order 5 above order 0";
    EXPECT_TRUE(near(pixel(s, 590, 1200), Blue));
    // 90 px below the centre is 0.9 units. The top sprite and the smaller square reach only 0.5
    // units down, so this green comes from the 4 x 4 square.
    EXPECT_TRUE(near(pixel(s, 540, 1290), Green)) << "order 0 below";

    // mirrored sits at world (1, -6) -> screen (640, 1800): blue now on the left
    EXPECT_TRUE(near(pixel(s, 600, 1800), Blue));
    EXPECT_TRUE(near(pixel(s, 680, 1800), Red));

    // turned at screen (540, 600): red below the centre, blue above
    EXPECT_TRUE(near(pixel(s, 540, 650), Red));
    EXPECT_TRUE(near(pixel(s, 540, 550), Blue));
}

// The renderer keeps sprites filed by where they are and looks only at those near the camera.
// Each change below moves a sprite that lay off screen into view (or changes the order two
// sprites overlap in) between two drawn frames; the filed way must draw the very picture the
// walk over every sprite draws.
TEST(RenderScene, FiledSpritesFollowEveryChangeThatBringsThemIntoView) {
    struct Case {
        const char* what;
        std::function<void(Scene&, SpriteRenderer& far, SceneObject& holder)> change;
        // Whether the far sprite adds a third draw call to the two squares that start in view.
        bool farDrawn;
    };
    const Case cases[] = {
        {"its parent moves up", [](Scene&, SpriteRenderer&, SceneObject& h) { h.transform().setPosition({0, -10, 0}); }, true},
        {"its parent is drawn higher (render offset)",
         [](Scene&, SpriteRenderer&, SceneObject& h) { h.transform().setRenderOffset({0, 20, 0}); }, true},
        {"its parent grows", [](Scene&, SpriteRenderer&, SceneObject& h) { h.transform().setLocalScale({2, 2, 1}); }, true},
        {"its size is set large", [](Scene&, SpriteRenderer& f, SceneObject&) { f.size = {30, 30}; }, true},
        {"fewer pixels per unit", [](Scene&, SpriteRenderer& f, SceneObject&) { f.pixelsPerUnit = 2; }, true},
        {"a wider picture", [](Scene&, SpriteRenderer& f, SceneObject&) { f.sprite = Data + "halves.svg"; }, true},
        {"a wider picture from an animation",
         [](Scene&, SpriteRenderer& f, SceneObject&) { f.setAnimatedString("sprite", Data + "halves.svg"); }, true},
        {"moved under an object in view",
         [](Scene& s, SpriteRenderer& f, SceneObject&) {
             // Keeps the local position, which is zero because the sprite was placed exactly on
             // its holder. Under a new object at the origin it therefore jumps to the middle of
             // the view.
             f.object().transform().setParent(&s.engine.createObject("in view").transform(), false);
         },
         true},
        {"in view while the scene is gathered afresh twice",
         [](Scene& s, SpriteRenderer&, SceneObject& h) {
             // Brings the sprite into view, and the objects that then join and leave change the
             // scene's contents between drawn frames. The sprite must not get lost when that
             // happens more than once.
             h.transform().setPosition({0, -10, 0});
             s.engine.runFrame(FrameTime);
             s.engine.createObject("joins");
             s.engine.runFrame(FrameTime);
             s.engine.destroy(*s.engine.findByPath("joins"));
             s.engine.createObject("joins too");
         },
         true},
        {"destroyed", [](Scene& s, SpriteRenderer& f, SceneObject& h) {
             // Moved into view first, so that a count of 2 can only come from the destruction and
             // not from the sprite lying off screen.
             h.transform().setPosition({0, -10, 0});
             s.engine.destroy(f);
         },
         false},
        {"siblings in view change places (order)",
         [](Scene& s, SpriteRenderer&, SceneObject&) { s.engine.findByPath("upper")->transform().setAsFirstSibling(); },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene scene;
        // A headless scene otherwise skips frames nobody asked a screenshot of, and these frames
        // must be drawn for the sprites to be filed.
        scene.render.setDrawEveryFrame(true);
        // two overlapping squares in view, the later one on top
        scene.sprite("lower", "square.svg", {0, 0, 0}, {2, 2});
        scene.sprite("upper", "halves.svg", {0, 0, 0}, {2, 2});
        // a square of its picture's size (20 x 20 units) well below the screen, further than
        // the rows around the view that are looked at anyway
        auto& holder = scene.engine.createObject("holder");
        // The square reaches from y = -40 to -20, while the view ends at y = -12.
        holder.transform().setPosition({0, -30, 0});
        auto& far = scene.sprite("far", "square.svg", {0, -30, 0}, {0, 0}, &holder);
        far.pixelsPerUnit = 5;
        // Files the far sprite while it is off screen. Without this frame the change would come
        // before the first filing, and there would be nothing out of date to catch.
        scene.engine.runFrame(FrameTime);
        ASSERT_EQ(scene.render.renderer().drawCalls(), 2) << "the far square starts off screen";

        c.change(scene, far, holder);
        scene.engine.runFrame(FrameTime);
        const int filedCalls = scene.render.renderer().drawCalls();
        SDL_Surface* out = scene.render.renderer().surface();
        const auto* bytes = static_cast<const std::uint8_t*>(out->pixels);
        // A copy is needed because the second drawing below replaces the renderer's picture. Pitch
        // times height takes in whole rows, with any padding.
        const std::vector<std::uint8_t> filed(bytes, bytes + out->pitch * out->h);

        scene.render.setFullWalk(true);
        // Draws again without running a frame, so both pictures show the scene in the same state.
        scene.render.render(scene.engine);
        out = scene.render.renderer().surface();
        bytes = static_cast<const std::uint8_t*>(out->pixels);
        EXPECT_EQ(filedCalls, scene.render.renderer().drawCalls());
        EXPECT_EQ(filedCalls, c.farDrawn ? 3 : 2);
        // The count alone can't catch a wrong order: when the two siblings change places it stays
        // at 2 and only the pixels differ.
        EXPECT_TRUE(std::equal(filed.begin(), filed.end(), bytes)) << "the filed way drew another picture";
    }
}

TEST(RenderScene, HiddenAndMissingSpritesDrawNothingAndMissingOnesAreReportedOnce) {
    // The missing sprite is meant to log a line, which would clutter the test output. The capture
    // below still counts it.
    Log::setConsole(false);
    Scene scene;
    scene.sprite("off", "square.svg", {0, 0, 0}, {2, 2}).object().setActive(false);
    scene.sprite("clear", "square.svg", {0, 0, 0}, {2, 2}).color.a = 0;
    scene.sprite("disabled", "square.svg", {0, 0, 0}, {2, 2}).setEnabled(false);
    auto& missing = scene.sprite("missing", "square.svg", {0, 0, 0}, {2, 2});
    missing.sprite = "no/such/sprite";

    LogCapture log;
    // Frames 0 and 1 are both drawn, so the missing sprite is met twice and a single log line
    // shows that the second meeting was silent.
    scene.render.requestScreenshot(0, scene.dir / "a.png");
    Shot shot(scene.shoot(1, "b.png"));
    ASSERT_NE(shot, nullptr);
    // The four sprites share the centre, so this one pixel would show any of them being drawn.
    EXPECT_TRUE(near(pixel(shot.get(), 540, 1200), Background));
    EXPECT_EQ(log.count("no/such/sprite"), 1) << "one line, not one per frame";
    Log::setConsole(true);
}

TEST(RenderScene, SpriteAddressesResolveThroughTheResolverAndTheAnimatableProperties) {
    Scene scene;
    scene.render.setSpriteResolver([](std::string_view address) -> std::optional<std::string> {
        if (address == "ui_square") return Data + "square.svg";
        if (address == "ui_halves") return Data + "halves.svg";
        return std::nullopt;
    });
    auto& s = scene.sprite("frog", "", {0, 0, 0}, {2, 1});
    // Properties are set by name through this interface, and the result tells whether the name is
    // known, for the property as well as for a part of a colour.
    Animatable& anim = s;
    EXPECT_TRUE(anim.setAnimatedString("sprite", "ui_square"));
    EXPECT_FALSE(anim.setAnimatedString("colour", "x"));
    EXPECT_TRUE(anim.setAnimatedFloat("color.g", 0));
    EXPECT_FALSE(anim.setAnimatedFloat("color.q", 0));
    Shot a(scene.shoot(0, "a.png"));
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(near(pixel(a.get(), 540, 1200), {32, 0, 64})) << "green tinted away";

    anim.setAnimatedString("sprite", "ui_halves");
    // Green has to be back at full: with it at 0 the blue half would come out as (32, 0, 224) and
    // miss the expected colour.
    anim.setAnimatedFloat("color.g", 1);
    // A switch is set as a number here, 1 for on. The flip puts blue on the left, where halves.svg
    // has red.
    anim.setAnimatedFloat("flipX", 1);
    Shot b(scene.shoot(1, "b.png"));
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(near(pixel(b.get(), 500, 1200), Blue));
    EXPECT_TRUE(near(pixel(b.get(), 580, 1200), Red));
}

TEST(RenderScene, WithoutAResolverAddressesComeFromTheAssetCatalog) {
    std::string error;
    auto catalog = AssetCatalog::load(Data, error);
    ASSERT_TRUE(catalog) << error;
    Scene scene;
    scene.engine.addSystem<AssetLoader>(std::move(*catalog), true);
    // The sprite is given a catalog address in place of a file path, and as no resolver is set,
    // the loader added above has to supply the picture.
    scene.sprite("frog", "", {0, 0, 0}, {2, 2}).sprite = "frog_square";
    Shot shot(scene.shoot(0, "catalog.png"));
    ASSERT_NE(shot, nullptr);
    EXPECT_TRUE(near(pixel(shot.get(), 540, 1200), Green));
}

TEST(RenderScene, ParticlesDrawInSortingOrderWithTheirSpriteOrAsFlatSquares) {
    Scene scene;
    scene.sprite("ground", "square.svg", {-3, -4, 0}, {3, 3}).sortingOrder = 1;
    auto emitter = [&](const char* name, Vec3 at, int order, const std::string& sprite, Color colour) -> ParticleSystem& {
        auto& o = scene.engine.createObject(name);
        o.transform().setPosition(at);
        auto& p = o.addComponent<ParticleSystem>();
        // With no start of its own and a rate of 0, the system holds just the particles emitted by
        // hand. Zero speed keeps them on the emitter, and equal start and end colours make their
        // age irrelevant.
        p.playOnAwake = false;
        p.rateOverTime = 0;
        p.startSpeed = 0;
        p.startLifetime = 10;
        p.startSize = 1;
        p.startColor = p.endColor = colour;
        p.sortingOrder = order;
        p.sprite = sprite;
        p.emit(3);
        return p;
    };
    emitter("flat", {-3, -4, 0}, 2, "", {1, 0, 0, 1});                        // over the ground
    emitter("hidden", {-3, -4.5f, 0}, 0, "", {0, 0, 1, 1});                 // under the ground
    emitter("tinted", {3, -4, 0}, 0, Data + "square.svg", {0.5f, 0.5f, 0.5f, 1}); // sprite, halved

    Shot shot(scene.shoot(0, "particles.png"));
    ASSERT_NE(shot, nullptr);
    SDL_Surface* s = shot.get();
    // world (-3, -4) is screen (240, 1600); a particle of size 1 covers 100 px
    EXPECT_TRUE(near(pixel(s, 240, 1600), {255, 0, 0}));
    // The hidden particles cover rows 1600 to 1700 and the flat ones end at 1650, so at 1680 only
    // the ground can be hiding the blue.
    EXPECT_TRUE(near(pixel(s, 240, 1680), Green)) << "order 0 particles stay under the order 1 ground";
    // 60 px left of the centre is outside the particle, which reaches 50 px, and inside the
    // ground, which reaches 150 px.
    EXPECT_TRUE(near(pixel(s, 180, 1600), Green)) << "the ground reaches past the particle";
    // The sprite's green (32, 192, 64) times 0.5 in each channel.
    EXPECT_TRUE(near(pixel(s, 840, 1600), {16, 96, 32}));
}

// Collects what a field reader reports.
struct Context : FieldContext {
    std::vector<std::string> errors;
    void fail(const std::string& message) override { errors.push_back(message); }
    // Left empty, as none of the lens values below refers to a scene object.
    void deferReference(const std::string&, std::function<bool(SceneObject*)>) override {}
};

TEST(RenderTemplates, CamerasAndSpritesAreKnownAndTheLensReadsItsTwoShapes) {
    ComponentRegistry registry;
    registerRenderComponents(registry);
    for (const char* name : {"SpriteRenderer", "Camera", "CameraBrain", "VirtualCamera"})
        EXPECT_NE(registry.find(name), nullptr) << name;

    const FieldInfo* lensField = registry.find("VirtualCamera")->field("lens");
    ASSERT_NE(lensField, nullptr);
    struct Case {
        const char* json;
        bool ok;
        float size;
    };
    // A size of 5 is what a new camera starts with. An empty object is accepted and leaves it
    // alone, and rejected input must leave it alone too.
    const Case cases[] = {
        {"26.5", true, 26.5f},
        {R"({"orthographicSize": 21.2})", true, 21.2f},
        {"{}", true, 5},
        {R"({"fieldOfView": 60})", false, 5},
        {R"("big")", false, 5},
        {R"({"orthographicSize": "big"})", false, 5},
    };
    for (const auto& c : cases) {
        // A new camera for each case, so a size read earlier can't pass for an untouched default.
        VirtualCamera cam;
        Context ctx;
        bool ok = lensField->read(cam, nlohmann::json::parse(c.json), ctx);
        EXPECT_EQ(ok, c.ok) << c.json;
        // A refusal has to come with a message and a success without one, so the return value and
        // the error list must agree.
        EXPECT_EQ(ctx.errors.empty(), c.ok) << c.json;
        EXPECT_FLOAT_EQ(cam.lens.orthographicSize, c.size) << c.json;
    }
}

} // namespace
