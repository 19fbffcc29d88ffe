/*
 * Gives tests a headless play world whose pixels they can read. The constructor adds the renderer
 * to the world's engine and resolves sprite addresses to catalog files; a test then starts play
 * through `w`, steps frames and calls capture, which passes the picture through a PNG in the data
 * directory. Check the returned Picture for true before reading pixels.
 */
#pragma once
#include "scene/scenes/playscene/PlayWorld.h"

#include "platform/render/RenderSystem.h"
#include "platform/render/SdlRenderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>
#include <memory>
#include <string>

// The play scene drawn as the game draws it (sprites found through the catalog), on a small
// portrait screen so pixel checks stay quick; frames are captured as decoded pictures.
struct LookWorld {
    static constexpr int W = 540, H = 1200;

    static engine::EngineConfig config() {
        engine::EngineConfig c;
        c.screenWidth = W;
        c.screenHeight = H;
        return c;
    }

    LookWorld() : w(config()) {
        render = &w.eng->addSystem<engine::RenderSystem>(engine::SdlRenderer::createHeadless(W, H));
        engine::AssetLoader* loader = w.loader;
        render->setSpriteResolver([loader](std::string_view address) -> std::optional<std::string> {
            // Without a loader or a catalog entry the address resolves to nothing.
            const engine::CatalogEntry* entry = loader ? loader->catalog().find(address) : nullptr;
            if (!entry) return std::nullopt;
            return entry->file.string();
        });
    }

    struct Picture {
        std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> surface{nullptr, SDL_FreeSurface};
        explicit operator bool() const { return static_cast<bool>(surface); }
        SDL_Color at(int x, int y) const {
            const SDL_Surface* s = surface.get();
            // Pitch counts bytes and a pixel takes four, so a 2160-byte pitch steps 540 pixels per
            // row; x and y are not range-checked.
            const Uint32 v = static_cast<const Uint32*>(s->pixels)[y * (s->pitch / 4) + x];
            SDL_Color c{};
            SDL_GetRGBA(v, s->format, &c.r, &c.g, &c.b, &c.a);
            return c;
        }
    };

    // Runs one frame and returns what it drew.
    Picture capture(const std::string& name) {
        const std::filesystem::path file = w.dataDir / (name + ".png");
        std::filesystem::create_directories(w.dataDir);
        // Must precede the step below, since the request names the frame about to run.
        render->requestScreenshot(w.eng->frameCount(), file);
        w.frames(1);
        Picture p;
        if (SDL_Surface* loaded = IMG_Load(file.string().c_str())) {
            // at() reads 32-bit pixels, whatever format the PNG decoded to.
            p.surface.reset(SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0));
            SDL_FreeSurface(loaded);
        }
        return p;
    }

    PlayWorld w;
    engine::RenderSystem* render = nullptr;
};
