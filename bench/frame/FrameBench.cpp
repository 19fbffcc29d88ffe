// Whole frames of the real play scene while the frog jumps, on the shipped tower and on a
// real map ten times as tall (the floors repeated with every piece), headless and in a
// window on a virtual display: the CPU of the process per frame, the two maps in turn, so the
// ratio does not drift with the machine's load. Also the drawing alone at 1080 x 2400 next to
// the raw SDL calls the engine issued for it (in turn, frame by frame), and frames while the
// camera zooms, where pictures must not be rasterised anew each frame.
#include "../game/PlayRun.h"
#include "../game/Process.h"
#include "../game/TallTower.h"

#include "platform/physics/Physics2D.h"
#include "platform/render/Camera.h"
#include "platform/render/SdlRenderer.h"

#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The peer's window figure: 9 to 10 ms CPU per frame at 691 k pixels; the lower end is taken.
constexpr double PeerNsPerPixel = 9e6 / 691e3;

// Frames timed per map and round, rounds per benchmark.
constexpr int Frames = 600;
constexpr int Rounds = 3;

int awakeBodies(engine::Engine& e) {
    int n = 0;
    e.forEachObject([&](engine::SceneObject& o) {
        if (!o.activeInHierarchy()) return;
        for (auto* rb : o.getComponents<engine::Rigidbody2D>())
            n += rb->bodyType != engine::RigidbodyType2D::Static && rb->isAwake();
    });
    return n;
}

struct MapFrames {
    double cpu = 0; // seconds over every timed frame
    int frames = 0;
    double bodies = 0, awake = 0, listed = 0, culled = 0, objects = 0;
    int indexRebuilds = 0; // the renderer gathered its filed sprites afresh (objects came or went)
    long long rasterisations = 0; // pictures made (in place or on the rasteriser's thread) while timed
    int pixels = 0;
    double perFrameMs() const { return frames ? cpu / frames * 1000 : 0; }
};

// Boots the game on the map, enters play, lets the frog jump for a while, then times
// `Frames` whole frames (input, physics, update, drawing, present) by the process's CPU.
void timeFrames(const bench::Boot& boot, MapFrames& into) {
    bench::PlayRun run([](int w, int h) { return bench::jumpingScript(520, 400, w, h); }, boot);
    run.toPlay();
    for (int i = 0; i < 120; ++i) run.frame();
    engine::Engine& e = run.engine();
    double awakeSum = 0, listedSum = 0;
    const int rebuilds0 = run.session->render->spriteIndexRebuilds();
    const long long rasterisations0 = run.session->render->renderer().rasterisations();
    const double t0 = bench::processCpu();
    for (int i = 0; i < Frames; ++i) {
        run.frame();
        if (i % 60 == 0) {
            const double a0 = bench::processCpu();
            awakeSum += awakeBodies(e);
            listedSum += e.system<engine::Physics2D>()->listedBodyCount();
            into.cpu -= bench::processCpu() - a0; // the count is not the game's work
        }
    }
    into.cpu += bench::processCpu() - t0;
    into.frames += Frames;
    into.bodies = e.system<engine::Physics2D>()->bodyCount();
    into.awake = awakeSum / (Frames / 60.0);
    into.listed = listedSum / (Frames / 60.0);
    into.culled = run.session->render->culledSprites();
    into.indexRebuilds += run.session->render->spriteIndexRebuilds() - rebuilds0;
    into.rasterisations += run.session->render->renderer().rasterisations() - rasterisations0;
    int objects = 0;
    e.forEachObject([&](engine::SceneObject&) { ++objects; });
    into.objects = objects;
    into.pixels = e.screenWidth() * e.screenHeight();
}

void report(benchmark::State& state, const MapFrames& tower, const MapFrames& tall) {
    state.counters["tower_ms"] = tower.perFrameMs();
    state.counters["tall_ms"] = tall.perFrameMs();
    state.counters["ratio"] = tower.cpu > 0 ? tall.perFrameMs() / tower.perFrameMs() : 0;
    state.counters["frames"] = tower.frames;
    state.counters["bodies_tower"] = tower.bodies;
    state.counters["bodies_tall"] = tall.bodies;
    state.counters["awake_tower"] = tower.awake;
    state.counters["awake_tall"] = tall.awake;
    // Bodies in Box2D's own list, which it walks every step (idle static bodies are not).
    state.counters["listed_tower"] = tower.listed;
    state.counters["listed_tall"] = tall.listed;
    state.counters["culled_tower"] = tower.culled;
    state.counters["culled_tall"] = tall.culled;
    state.counters["sprite_index_rebuilds_tower"] = tower.indexRebuilds;
    state.counters["sprite_index_rebuilds_tall"] = tall.indexRebuilds;
    state.counters["rasterisations_per_frame_tower"] = tower.frames ? static_cast<double>(tower.rasterisations) / tower.frames : 0;
    state.counters["rasterisations_per_frame_tall"] = tall.frames ? static_cast<double>(tall.rasterisations) / tall.frames : 0;
    state.counters["objects_tower"] = tower.objects;
    state.counters["objects_tall"] = tall.objects;
    state.counters["pixels"] = tower.pixels;
    if (tower.pixels > 0) {
        const double nsPerPixel = tower.perFrameMs() * 1e6 / tower.pixels;
        state.counters["ns_per_pixel"] = nsPerPixel;
        state.counters["per_pixel_vs_peer"] = nsPerPixel / PeerNsPerPixel;
    }
}

void towerAgainstTall(benchmark::State& state, bool headless) {
    const bench::WindowedRun window(headless);
    if (!window.ready()) {
        state.SkipWithError("no virtual display (Xvfb)");
        return;
    }
    bench::TallTowerAssets tall(HOPSPIRE_ASSETS_DIR, 10);
    MapFrames a, b;
    for (auto _ : state) {
        auto t0 = Clock::now();
        for (int r = 0; r < Rounds; ++r) {
            timeFrames({headless, "", HOPSPIRE_ASSETS_DIR}, a);
            timeFrames({headless, bench::TallTowerAssets::Address, tall.assets}, b);
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
    }
    if (b.bodies <= a.bodies) {
        state.SkipWithError("the tall map was not built (no more bodies than the tower)");
        return;
    }
    report(state, a, b);
    state.counters["tall_floors"] = tall.floors;
}

void BM_FrameTallTowerHeadless(benchmark::State& state) { towerAgainstTall(state, true); }
void BM_FrameTallTowerWindow(benchmark::State& state) { towerAgainstTall(state, false); }
BENCHMARK(BM_FrameTallTowerHeadless)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_FrameTallTowerWindow)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

struct DrawWorld {
    bench::PlayRun run{bench::loginScript()};
    engine::RenderSystem* render = nullptr;
    DrawWorld() {
        run.toPlay();
        render = run.session->render;
        render->setDrawEveryFrame(true);
        for (int i = 0; i < 3; ++i) run.frame(); // decode and rasterise once
    }
    // Only the drawing of the frame: the world through the camera and the screen passes.
    void draw() {
        render->render(run.engine());
        render->endFrame(run.engine());
        SDL_RenderFlush(render->renderer().sdl());
    }
};

// The very SDL calls the engine issued for a frame, from a ready list.
void replay(SDL_Renderer* r, const std::vector<engine::SdlRenderer::DrawOp>& ops) {
    SDL_SetRenderDrawColor(r, 48, 76, 120, 255);
    SDL_RenderClear(r);
    for (const auto& op : ops) {
        SDL_FRect dst{op.x, op.y, op.w, op.h};
        if (!op.texture) {
            SDL_SetRenderDrawColor(r, op.r, op.g, op.b, op.a);
            SDL_RenderFillRectF(r, &dst);
            continue;
        }
        SDL_SetTextureColorMod(op.texture, op.r, op.g, op.b);
        SDL_SetTextureAlphaMod(op.texture, op.a);
        if (op.rotation == 0 && op.flip == 0) SDL_RenderCopyF(r, op.texture, nullptr, &dst);
        else
            SDL_RenderCopyExF(r, op.texture, nullptr, &dst, op.rotation, nullptr,
                              static_cast<SDL_RendererFlip>(op.flip));
    }
    SDL_RenderFlush(r);
}

// Drawing one frame at 1080 x 2400 against its raw SDL calls, the two in turn each iteration.
void BM_DrawEngineAgainstRawSdl(benchmark::State& state) {
    DrawWorld world;
    std::vector<engine::SdlRenderer::DrawOp> ops;
    auto& renderer = world.render->renderer();
    renderer.setDrawLog(&ops);
    world.draw();
    renderer.setDrawLog(nullptr);
    Clock::duration ours{}, raw{};
    for (auto _ : state) {
        auto t0 = Clock::now();
        world.draw();
        auto t1 = Clock::now();
        replay(renderer.sdl(), ops);
        auto t2 = Clock::now();
        ours += t1 - t0;
        raw += t2 - t1;
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    const double o = std::chrono::duration<double, std::milli>(ours).count();
    const double r = std::chrono::duration<double, std::milli>(raw).count();
    const double n = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["engine_ms"] = o / n;
    state.counters["raw_ms"] = r / n;
    state.counters["ratio"] = r > 0 ? o / r : 0;
    state.counters["draw_calls"] = static_cast<double>(ops.size());
    state.counters["culled"] = world.render->culledSprites();
}
BENCHMARK(BM_DrawEngineAgainstRawSdl)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(300);

// The camera's size swings by a fifth in and out over two seconds of frames, a zone's blend,
// in turn with the still frame.
void BM_DrawZoomingAgainstStill(benchmark::State& state) {
    DrawWorld world;
    engine::Camera* camera = nullptr;
    world.run.engine().forEachObject([&](engine::SceneObject& o) {
        if (!camera && o.activeInHierarchy()) camera = o.getComponent<engine::Camera>();
    });
    if (!camera) {
        state.SkipWithError("no camera in the play scene");
        return;
    }
    const float still = camera->orthographicSize;
    const long long before = world.render->renderer().rasterisations();
    Clock::duration zooming{}, steady{};
    int frame = 0;
    for (auto _ : state) {
        const int phase = frame++ % 120;
        camera->orthographicSize = still * (1 + 0.2f * static_cast<float>(phase < 60 ? phase : 120 - phase) / 60);
        auto t0 = Clock::now();
        world.draw();
        auto t1 = Clock::now();
        camera->orthographicSize = still;
        world.draw();
        auto t2 = Clock::now();
        zooming += t1 - t0;
        steady += t2 - t1;
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    camera->orthographicSize = still;
    const double z = std::chrono::duration<double>(zooming).count(), s = std::chrono::duration<double>(steady).count();
    state.counters["ratio"] = s > 0 ? z / s : 0;
    state.counters["rasterisations_per_frame"] =
        static_cast<double>(world.render->renderer().rasterisations() - before) / std::max(frame, 1);
}
BENCHMARK(BM_DrawZoomingAgainstStill)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(240);

} // namespace

BENCHMARK_MAIN();
