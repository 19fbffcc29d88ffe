// One frame of ~200 sprites and a dozen labels in the software renderer at 1080x2400:
// through the engine (scene walk, sorting, sprite cache, text layout) next to raw SDL calls
// drawing the same quads from ready textures. The ratio is printed at the end.
#include "platform/core/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderContext.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/SdlRenderer.h"
#include "platform/render/SpriteRenderer.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

using namespace engine;

namespace {

const std::string Data = HOPSPIRE_BENCH_DATA;
constexpr int W = 1080, H = 2400, Sprites = 200, Labels = 12;
// Ortho is half the visible height: 24 units over 2400 pixels gives 100 pixels per unit, and the
// width shows 10.8 units.
constexpr float Ortho = 12, PixelsPerUnit = H / (2 * Ortho);

struct Quad {
    const char* file;
    float x, y, size; // world units
};
std::vector<Quad> quads() {
    std::vector<Quad> out;
    const char* files[] = {"square.svg", "halves.svg"};
    // The multipliers scatter the quads the same way on every run, with no random source. File and
    // size both follow from i, so only four pairs occur: square at 0.6 and 1.4, halves at 1.0 and
    // 1.8.
    for (int i = 0; i < Sprites; ++i)
        out.push_back({files[i % 2], -5.0f + (i * 37 % 100) / 10.0f, -11.0f + (i * 53 % 220) / 10.0f,
                       0.6f + (i % 4) * 0.4f});
    return out;
}
// The number makes each label's text different, so no two labels can share one rendered text.
std::string label(int i) { return "已有" + std::to_string(600 + i) + "只蛙通过挑战"; }
// Screen pixels from the top left. The last box starts at 100 + 11 * 180 = 2080 and ends at 2200,
// inside the 2400 high screen.
RectF labelBox(int i) { return {40, 100.0f + i * 180, 1000, 120}; }

struct Labels12 : ScreenPass {
    void drawScreen(Renderer& r) override {
        TextStyle style;
        style.fontSize = 56;
        style.alignment = TextAnchor::MiddleCenter;
        for (int i = 0; i < Labels; ++i) r.drawText(label(i), labelBox(i), style);
    }
};

void BM_EngineFrame(benchmark::State& state) {
    Engine engine;
    auto& context = engine.addSystem<RenderContext>();
    auto& render = engine.addSystem<RenderSystem>(SdlRenderer::createHeadless(W, H));
    // Nothing in the scene changes between frames, so drawing is forced on each one to keep every
    // iteration comparable with the raw loop.
    render.setDrawEveryFrame(true);
    auto& cam = engine.createObject("Main Camera").addComponent<Camera>();
    cam.orthographicSize = Ortho;
    for (const auto& q : quads()) {
        auto& o = engine.createObject("sprite");
        o.transform().setPosition({q.x, q.y, 0});
        auto& s = o.addComponent<SpriteRenderer>();
        s.sprite = Data + q.file;
        s.size = {q.size, q.size};
    }
    Labels12 labels;
    // The context is given a pointer to a local, so `labels` has to live until the last runFrame.
    context.addPass(&labels);
    engine.runFrame(1.0f / 60); // warm the caches
    for (auto _ : state) {
        engine.runFrame(1.0f / 60);
        // SDL may queue draw calls; flushing makes the queued ones run inside the timed iteration,
        // as the raw loop does.
        SDL_RenderFlush(render.renderer().sdl());
    }
}

void BM_RawSdlFrame(benchmark::State& state) {
    // The software renderer draws into this surface in memory, so no window is needed, and the
    // surface has to outlive the renderer.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(surface);
    TTF_Init();
    TTF_Font* font = TTF_OpenFont(SdlRenderer::FontFile, 56);
    // Keyed by file and pixel size, because an SVG is rasterised anew for each size; the 200 quads
    // end up sharing four textures.
    std::map<std::pair<std::string, int>, SDL_Texture*> textures;
    struct Draw {
        SDL_Texture* tex;
        SDL_FRect dst;
    };
    std::vector<Draw> draws, texts;
    for (const auto& q : quads()) {
        int px = static_cast<int>(q.size * PixelsPerUnit + 0.5f);
        // A reference into the map: a new key starts as null, and assigning `tex` below fills the
        // entry for later quads.
        auto& tex = textures[{q.file, px}];
        if (!tex) {
            SDL_RWops* rw = SDL_RWFromFile((Data + q.file).c_str(), "rb");
            SDL_Surface* s = IMG_LoadSizedSVG_RW(rw, px, px);
            SDL_RWclose(rw);
            tex = SDL_CreateTextureFromSurface(r, s);
            SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
            SDL_FreeSurface(s);
        }
        // World to screen: the origin moves to the centre and y flips, as SDL's y grows downwards.
        // The first quad at (-5, -11), size 0.6, is centred on pixel (40, 2300) with its corner at
        // (10, 2270).
        float sx = W * 0.5f + q.x * PixelsPerUnit, sy = H * 0.5f - q.y * PixelsPerUnit;
        float side = q.size * PixelsPerUnit;
        draws.push_back({tex, {sx - side / 2, sy - side / 2, side, side}});
    }
    for (int i = 0; i < Labels; ++i) {
        // Text is rendered once, before the loop, so the timed part only copies textures and
        // leaves out layout.
        SDL_Surface* s = TTF_RenderUTF8_Blended(font, label(i).c_str(), {0, 0, 0, 255});
        SDL_Texture* tex = SDL_CreateTextureFromSurface(r, s);
        RectF b = labelBox(i);
        // Centres the text in its box: 700 pixels of text in the 1000 wide box at x = 40 starts at
        // 190.
        texts.push_back({tex, {b.x + (b.w - s->w) / 2, b.y + (b.h - s->h) / 2, float(s->w), float(s->h)}});
        SDL_FreeSurface(s);
    }
    for (auto _ : state) {
        SDL_SetRenderDrawColor(r, 48, 76, 120, 255);
        SDL_RenderClear(r);
        // Sprites go first so the labels land on top.
        for (auto& d : draws) SDL_RenderCopyF(r, d.tex, nullptr, &d.dst);
        for (auto& t : texts) SDL_RenderCopyF(r, t.tex, nullptr, &t.dst);
        SDL_RenderFlush(r);
    }
    // Freed through the map, since many entries of `draws` hold the same texture and would free it
    // repeatedly. Textures go before their renderer.
    for (auto& [k, t] : textures) SDL_DestroyTexture(t);
    for (auto& t : texts) SDL_DestroyTexture(t.tex);
    TTF_CloseFont(font);
    TTF_Quit();
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(surface);
}

BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawSdlFrame)->Unit(benchmark::kMillisecond);

// Keeps each benchmark's time per frame so main can print their ratio.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> perFrame;
    void ReportRuns(const std::vector<Run>& runs) override {
        // With repetitions each run overwrites the last and the mean, reported after them,
        // replaces those: 10, 11 and 12 ms leave 11. Other aggregates, such as the median, are
        // skipped.
        for (const auto& run : runs)
            if (run.run_type == Run::RT_Iteration || run.aggregate_name == "mean")
                perFrame[run.run_name.function_name] = run.GetAdjustedRealTime(); // the mean wins
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The keys are the benchmark function names, so renaming a function means changing it here
    // too. A filter may leave one out; then no ratio is printed.
    auto e = reporter.perFrame.find("BM_EngineFrame"), raw = reporter.perFrame.find("BM_RawSdlFrame");
    if (e != reporter.perFrame.end() && raw != reporter.perFrame.end() && raw->second > 0)
        std::printf("engine frame / raw SDL frame = %.2f\n", e->second / raw->second);
    benchmark::Shutdown();
    return 0;
}
