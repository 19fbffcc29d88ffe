#pragma once
#include "platform/render/SdlRenderer.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace engine {

struct SdlRenderer::Owner {
    SDL_Renderer* renderer = nullptr;
    long long rasterisations = 0;
    Rasteriser* rasteriser = nullptr; // set while pictures are made in the background
};

// One decoded picture; textures are made per renderer size on first draw.
class SdlImage : public Image {
public:
    std::shared_ptr<SdlRenderer::Owner> owner;
    std::string file;
    bool svg = false;
    int w = 0, h = 0;
    std::shared_ptr<const std::string> svgData; // the file's text, rasterised again per size
    SDL_Surface* bitmap = nullptr; // PNG pixels
    mutable SDL_Texture* bitmapTexture = nullptr;
    struct Sized {
        int w, h;
        SDL_Texture* texture;
        std::uint64_t used;
    };
    mutable std::vector<Sized> sized;
    mutable std::uint64_t clock = 0;
    mutable int askedW = 0, askedH = 0, askedRuns = 0; // the size last asked for, how many times in a row
    mutable bool pending = false;                      // a picture is being made in the background

    ~SdlImage() override;
    int naturalWidth() const override { return w; }
    int naturalHeight() const override { return h; }

    SDL_Texture* textureFor(SDL_Renderer* r, int pw, int ph) const;

    // Makes a texture of a rasterised picture (taking the surface) and keeps it among the sizes.
    SDL_Texture* adopt(SDL_Renderer* r, int pw, int ph, SDL_Surface* surf) const;

    static SDL_Surface* rasterise(const std::string& svgText, int pw, int ph);

    // The width and height the root element states in whole pixels (what the rasteriser makes
    // its natural size of); none for any other form, which only rasterising can measure.
    static std::optional<std::pair<int, int>> declaredSize(std::string_view svgText);

private:
    void postRaster(int pw, int ph) const;
};

// Rasterises SVG pictures on a thread of its own, so a window never waits for a big one:
// a frame posts the size it wants and draws the nearest picture it has until it is made.
// Where there are no threads (a web page) the same queue is worked off on the main thread,
// a slice of each frame, the pictures coming in the same order.
class SdlRenderer::Rasteriser {
public:
    struct Done {
        const SdlImage* image;
        int w, h;
        SDL_Surface* surface; // null when the picture could not be made
    };

    explicit Rasteriser(bool ownThread) {
        if (ownThread) thread_ = std::thread([this] { run(); });
    }
    ~Rasteriser();
    Rasteriser(const Rasteriser&) = delete;
    Rasteriser& operator=(const Rasteriser&) = delete;

    void post(const SdlImage* image, std::shared_ptr<const std::string> svg, int w, int h);
    std::vector<Done> takeDone();

private:
    struct Job {
        const SdlImage* image;
        std::shared_ptr<const std::string> svg;
        int w, h;
    };
    void run();
    // Without a thread: makes waiting pictures until the slice of this frame is spent (at
    // least one).
    void runSlice();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    std::vector<Done> done_;
    bool stop_ = false;
    std::thread thread_; // started in the body, once the rest is ready
};

} // namespace engine
