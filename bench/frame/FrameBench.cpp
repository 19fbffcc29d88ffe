// Drawing one frame of the real play scene at 1080 x 2400 in the software renderer, next to
// the raw SDL calls the engine issued for that frame replayed from a list; the draw calls of
// the frame; and the same frame over a tower ten times as tall (the level repeated upwards),
// whose cost should follow what is visible, not the height of the level; and frames while the
// camera zooms (as it does between zones), where pictures must not be rasterised anew each frame.
#include "../game/PlayRun.h"

#include "platform/render/Camera.h"
#include "platform/render/SdlRenderer.h"
#include "platform/render/SpriteRenderer.h"

#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// Copies every world sprite of the play scene `times - 1` more times, each copy one tower
// height higher, so the level is `times` as tall while the screen shows the same.
void stackTower(engine::Engine& e, int times) {
    engine::SceneObject* scene = e.findByPathSuffix("GameScene");
    if (!scene || times < 2) return;
    struct Copy {
        engine::SpriteRenderer* sprite;
        engine::Vec3 position, scale;
        float rotation;
    };
    std::vector<Copy> sprites;
    float low = 1e9f, high = -1e9f;
    std::vector<engine::SpriteRenderer*> found;
    std::function<void(engine::SceneObject&)> walk = [&](engine::SceneObject& o) {
        if (!o.activeInHierarchy()) return;
        for (auto* s : o.getComponents<engine::SpriteRenderer>()) found.push_back(s);
        for (auto& c : o.children()) walk(*c);
    };
    walk(*scene);
    for (auto* s : found) {
        const auto& t = s->transform();
        sprites.push_back({s, t.position(), t.lossyScale(), t.rotation()});
        low = std::min(low, t.position().y);
        high = std::max(high, t.position().y);
    }
    float height = std::max(high - low, 10.0f);
    engine::SceneObject& holder = e.createObject("taller tower");
    for (int k = 1; k < times; ++k)
        for (const auto& c : sprites) {
            auto& o = e.createObject(c.sprite->object().name, &holder);
            o.transform().setPosition({c.position.x, c.position.y + k * height, c.position.z});
            o.transform().setLocalScale(c.scale);
            o.transform().setRotation(c.rotation);
            auto& s = o.addComponent<engine::SpriteRenderer>();
            s.sprite = c.sprite->sprite;
            s.size = c.sprite->size;
            s.color = c.sprite->color;
            s.sortingOrder = c.sprite->sortingOrder;
            s.pixelsPerUnit = c.sprite->pixelsPerUnit;
        }
}

struct FrameWorld {
    bench::PlayRun run{bench::loginScript()};
    engine::RenderSystem* render = nullptr;
    explicit FrameWorld(int towerTimes) {
        run.toPlay();
        stackTower(run.engine(), towerTimes);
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

void engineFrame(benchmark::State& state, int towerTimes) {
    FrameWorld world(towerTimes);
    for (auto _ : state) world.draw();
    state.counters["draw_calls"] = world.render->renderer().drawCalls();
    state.counters["culled"] = world.render->culledSprites();
}
void BM_EngineFrame(benchmark::State& state) { engineFrame(state, 1); }
void BM_EngineFrameTallTower(benchmark::State& state) { engineFrame(state, 10); }

// The camera's size swings by a fifth in and out over two seconds of frames, a zone's blend.
void BM_EngineFrameZooming(benchmark::State& state) {
    FrameWorld world(1);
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
    int frame = 0;
    for (auto _ : state) {
        const int phase = frame++ % 120;
        camera->orthographicSize = still * (1 + 0.2f * static_cast<float>(phase < 60 ? phase : 120 - phase) / 60);
        world.draw();
    }
    camera->orthographicSize = still;
    state.counters["rasterisations_per_frame"] =
        static_cast<double>(world.render->renderer().rasterisations() - before) / std::max(frame, 1);
}

// The same SDL calls, from a ready list: clear, then every copy and fill as the engine issued it.
void BM_RawSdlFrame(benchmark::State& state) {
    FrameWorld world(1);
    std::vector<engine::SdlRenderer::DrawOp> ops;
    auto& renderer = world.render->renderer();
    renderer.setDrawLog(&ops);
    world.draw();
    renderer.setDrawLog(nullptr);
    SDL_Renderer* r = renderer.sdl();
    for (auto _ : state) {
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
    state.counters["draw_calls"] = static_cast<double>(ops.size());
}

BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawSdlFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineFrameTallTower)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineFrameZooming)->Unit(benchmark::kMillisecond)->Iterations(240);

} // namespace

BENCHMARK_MAIN();
