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
    std::uint64_t frame = 0; // frames drawn, for the texture budget
    // Pixels of new pictures rasterised in place in frame `inPlaceFrame` (a window's share).
    std::uint64_t inPlaceFrame = 0;
    long long inPlacePixels = 0;
    Rasteriser* rasteriser = nullptr; // set while pictures are made in the background
    bool covered = false;             // nothing is seen: first pictures go to the background too
    // The software renderer: picture textures are made so drawing can read their pixels back
    // (streaming; on this renderer the texture's own pixels, no copy of them).
    bool readablePictures = false;
};

// A picture ready to become a texture: exactly the size asked for, 32-bit ARGB, with the
// longest run of rows in which every pixel is opaque (those can be copied without blending).
struct RasterPicture {
    SDL_Surface* surface = nullptr;
    int opaqueTop = 0, opaqueBottom = 0;
};

// One drawable texture of a picture and what is known of its pixels.
struct PictureTexture {
    SDL_Texture* texture = nullptr;
    int w = 0, h = 0;
    int opaqueTop = 0, opaqueBottom = 0; // rows [top, bottom) are wholly opaque
    // Asked for at a size it was not drawn at the frame before, while drawn then at another:
    // a zooming camera (the size lasts one frame), or a sprite of a new size coming in.
    bool zooming = false;
};

// One decoded picture; textures are made per renderer size on first draw.
class SdlImage : public Image {
public:
    std::shared_ptr<SdlRenderer::Owner> owner;
    std::string file;
    bool svg = false;
    int w = 0, h = 0;
    std::shared_ptr<const std::string> svgData; // the file's text, rasterised again per size
    RasterPicture bitmap; // PNG pixels, ARGB
    mutable PictureTexture bitmapTexture;
    struct Sized {
        PictureTexture picture;
        std::uint64_t used;     // the image's own clock, for its sizes among themselves
        std::uint64_t usedFrame; // the renderer's frame, for the budget over every image
        // Drawn at exactly its size once that size settled: a size the camera rests at, and
        // comes back to (kept past a zoom, unlike the sizes the zoom passed through).
        bool settled = false;
    };
    mutable std::vector<Sized> sized;
    mutable std::uint64_t clock = 0;
    // Sizes asked for lately: drawn how many times since the frame each was first asked for
    // without a frame's break. A sprite drawn at many sizes at once (ledges of several widths)
    // settles at each of them; a size that changes every frame (a zoom) never settles.
    struct Asked {
        int w, h;
        int draws;
        std::uint64_t lastFrame;
        std::uint64_t firstFrame;
        bool zooming; // new in its first frame while the picture was drawn at another the frame before
    };
    mutable std::vector<Asked> asked;
    mutable bool pending = false;                      // a picture is being made in the background
    mutable int pendingW = 0, pendingH = 0;            // of this size

    ~SdlImage() override;
    int naturalWidth() const override { return w; }
    int naturalHeight() const override { return h; }

    // The texture to draw at pw x ph pixels: the exact size where there is one, else the
    // nearest (a new size is then made in place, or in the background where that is on).
    // Null texture when there is none yet (its first picture is being made in the background).
    PictureTexture textureFor(SDL_Renderer* r, int pw, int ph) const;
    // Asks for the picture at pw x ph ahead of its first draw, in the background; nothing
    // where pictures are made in place or one near that size exists (which is then kept) or
    // one is under way.
    void prepare(int pw, int ph) const;

    // Makes a texture of a rasterised picture (taking the surface) and keeps it among the sizes;
    // `made` is a texture already holding it, kept instead.
    PictureTexture adopt(SDL_Renderer* r, RasterPicture picture, PictureTexture made = {}) const;
    // Texture bytes this image holds.
    std::size_t textureBytes() const;
    // Drops the sizes a zoom passed through (see PassedFrames); the bytes freed.
    std::size_t dropPassed() const;
    // Drops the size w x h (the picture stays, to be made again); the bytes freed.
    std::size_t drop(int w, int h) const;

    // The SVG at exactly pw x ph: rasterised in proportion, then stretched where the asked
    // size has other proportions (as drawing it stretched would).
    static RasterPicture rasterise(const std::string& svgText, int pw, int ph);
    // Takes the surface: the same pixels as ARGB, with its opaque rows found.
    static RasterPicture toArgb(SDL_Surface* surface);
    // A texture of the picture (which stays the caller's); `readable` as Owner::readablePictures.
    static PictureTexture makeTexture(SDL_Renderer* r, const RasterPicture& picture, bool readable);

    // The width and height the root element states in whole pixels (what the rasteriser makes
    // its natural size of); none for any other form, which only rasterising can measure.
    static std::optional<std::pair<int, int>> declaredSize(std::string_view svgText);
    // The width and height the root states in pixels, fractions included; none for other units,
    // percentages or no size (the rasteriser then measures the drawing, which can be any size).
    static std::optional<std::pair<double, double>> statedPixels(std::string_view svgText);
    // No picture is made larger than this a side, and none whose own size is larger is loaded:
    // a file stating 20000 x 20000 px would cost 1.6 GB to rasterise at its natural size.
    static constexpr int MaxSide = 4096;

private:
    void postRaster(int pw, int ph) const;
};

// Rasterises SVG pictures on a thread of its own, so a window never waits for a big one:
// a frame posts the size it wants and draws the nearest picture it has until it is made.
// Where there are no threads (a web page) the host's picture worker makes them, or else the
// same queue is worked off on the main thread, a slice of each frame; either way the pictures
// come in the same order.
class SdlRenderer::Rasteriser {
public:
    struct Done {
        const SdlImage* image;
        int w, h;
        RasterPicture picture; // null surface when the picture could not be made
        PictureTexture texture{}; // already holding the picture (then no surface)
        int rowsUp = 0;           // rows of the picture in `texture` so far
    };

    explicit Rasteriser(bool ownThread) {
        if (ownThread) thread_ = std::thread([this] { run(); });
    }
    ~Rasteriser();
    Rasteriser(const Rasteriser&) = delete;
    Rasteriser& operator=(const Rasteriser&) = delete;

    void post(const SdlImage* image, std::shared_ptr<const std::string> svg, int w, int h);
    // The pictures made since the last call, for the renderer `r`. Without a thread a big
    // picture goes into its texture a band of rows a frame (one upload of a screen-sized
    // picture stalls a frame of a software-rendered page), and is handed over once all in.
    std::vector<Done> takeDone(SDL_Renderer* r, bool readable);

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
    // Without a thread: takes what the host's picture worker has made since the last frame.
    void takeOutside();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    std::vector<Done> done_;
    std::deque<std::pair<std::uint32_t, Job>> outside_; // posted to the picture worker, by job
    std::deque<Done> uploading_;                        // made, going into textures in order
    bool stop_ = false;
    std::thread thread_; // started in the body, once the rest is ready
};

} // namespace engine
