#include "platform/render/SdlRenderer.h"

#include "platform/core/BoundedFile.h"
#include "platform/core/Log.h"
#include "platform/core/PrivateFiles.h"
#include "platform/core/Threads.h"
#include "platform/render/RichText.h"
#include "platform/render/SdlImage.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>
#include <fcntl.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace engine {

namespace {

constexpr std::size_t TextCacheSoftLimit = 384;
// Fewer opaque rows than this are not worth a draw call of their own.
constexpr int MinOpaqueRows = 8;
// Pictures smaller than this are scaled by SDL as they are (their temporary copy is small).
constexpr int MinClippedScalePixels = 64 * 64;
// Picture textures may take this many screens' worth of pixels (at least the minimum); past
// it, pictures not drawn in the last frames are dropped, the longest unused first, until the
// rest fit (or only what is drawn and asked for ahead is left).
constexpr std::size_t PictureBudgetScreens = 8;
constexpr std::size_t MinPictureBudget = 24u << 20;
constexpr std::uint64_t IdleFrames = 3;
// How often the allocator is asked to hand back what freed pictures took.
constexpr std::uint64_t TrimFrames = 30;

Uint8 toByte(float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

std::uint32_t packRgb(Color c) { return (toByte(c.r) << 16) | (toByte(c.g) << 8) | toByte(c.b); }

bool endsWithNoCase(const std::string& s, std::string_view suffix) {
    if (s.size() < suffix.size()) return false;
    for (std::size_t i = 0; i < suffix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[s.size() - suffix.size() + i])) != suffix[i]) return false;
    return true;
}

} // namespace

// ---------------------------------------------------------------- creation

bool SdlRenderer::initLibraries() {
    if (TTF_Init() != 0) {
        Log::error(std::string("renderer: the text library did not start: ") + TTF_GetError());
        return false;
    }
    IMG_Init(IMG_INIT_PNG);
    // Pictures drawn a little smaller than rasterised (while the camera zooms) stay smooth.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    return true;
}

std::unique_ptr<SdlRenderer> SdlRenderer::createHeadless(int width, int height) {
    if (width <= 0 || height <= 0) {
        Log::error("renderer: bad screen size " + std::to_string(width) + "x" + std::to_string(height));
        return nullptr;
    }
    std::unique_ptr<SdlRenderer> r(new SdlRenderer());
    r->surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!r->surface_) {
        Log::error(std::string("renderer: no surface for the headless screen: ") + SDL_GetError());
        return nullptr;
    }
    r->renderer_ = SDL_CreateSoftwareRenderer(r->surface_);
    if (!r->renderer_) {
        Log::error(std::string("renderer: no software renderer: ") + SDL_GetError());
        return nullptr;
    }
    if (!r->initLibraries()) return nullptr;
    r->owner_ = std::make_shared<Owner>(Owner{r->renderer_});
    r->noteSoftware();
    SDL_SetRenderDrawBlendMode(r->renderer_, SDL_BLENDMODE_BLEND);
    r->setViewport(0, 0, width, height);
    return r;
}

namespace {

// On a desktop without a GPU render node an "accelerated" renderer is drawn by a software
// rasteriser of the GL library: several times the CPU per frame of SDL's own software
// renderer, and a hundred megabytes more. There the software renderer draws straight into the
// window's frame buffer. A renderer the user names (SDL_RENDER_DRIVER) is left to SDL.
bool gpuLikely() {
#if defined(__linux__) && !defined(__ANDROID__)
    if (const char* named = std::getenv("SDL_RENDER_DRIVER"); named && *named) return true;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator("/dev/dri", ec))
        if (e.path().filename().string().rfind("renderD", 0) == 0) return true;
    return false;
#else
    return true;
#endif
}

} // namespace

std::unique_ptr<SdlRenderer> SdlRenderer::createForWindow(SDL_Window* window, bool vsync) {
    std::unique_ptr<SdlRenderer> r(new SdlRenderer());
    r->window_ = window;
    Uint32 flags = SDL_RENDERER_ACCELERATED | (vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    if (gpuLikely()) {
        r->renderer_ = SDL_CreateRenderer(window, -1, flags);
    } else {
        Log::info("renderer: no GPU render node; drawing with the software renderer");
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        r->renderer_ = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!r->renderer_) {
        Log::info(std::string("renderer: no accelerated renderer (") + SDL_GetError() + "), using software");
        r->renderer_ = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!r->renderer_) {
        Log::error(std::string("renderer: no renderer for the window: ") + SDL_GetError());
        return nullptr;
    }
    if (!r->initLibraries()) return nullptr;
    r->owner_ = std::make_shared<Owner>(Owner{r->renderer_});
    r->noteSoftware();
    r->rasteriseInBackground(true);
    SDL_SetRenderDrawBlendMode(r->renderer_, SDL_BLENDMODE_BLEND);
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(r->renderer_, &w, &h);
    r->setViewport(0, 0, w, h);
    return r;
}

SdlRenderer::~SdlRenderer() {
    rasteriseInBackground(false);
    for (auto& [key, t] : texts_) SDL_DestroyTexture(t.texture);
    texts_.clear();
    images_.clear();
    for (auto& [size, f] : fonts_) TTF_CloseFont(f);
    if (owner_) owner_->renderer = nullptr;
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
    if (owner_) TTF_Quit();
}

void SdlRenderer::noteSoftware() {
    SDL_RendererInfo info{};
    software_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    owner_->readablePictures = software_;
}

void SdlRenderer::setViewport(int x, int y, int w, int h) {
    viewX_ = x;
    viewY_ = y;
    viewW_ = std::max(w, 0);
    viewH_ = std::max(h, 0);
    SDL_Rect vp{x, y, viewW_, viewH_};
    SDL_RenderSetViewport(renderer_, &vp);
    SDL_Rect clip{0, 0, viewW_, viewH_};
    SDL_RenderSetClipRect(renderer_, &clip);
#if defined(__GLIBC__)
    if (!headless()) {
        // Pictures larger than a screen (backdrops, the sky) are made and freed again and again
        // over a climb. From the heap, what they took stays with the process: the allocator
        // raises its mapping threshold past every such block it frees and keeps the next ones.
        // Mapped on their own they go back to the system when freed. The temporary copies a
        // frame's drawing makes are at most a screen, and stay in the heap.
        const std::size_t screen = static_cast<std::size_t>(viewW_) * viewH_ * 4;
        mallopt(M_MMAP_THRESHOLD, static_cast<int>(std::clamp<std::size_t>(screen + (64u << 10), 1u << 20, 32u << 20)));
    }
#endif
}

// ---------------------------------------------------------------- images

namespace {
bool fitsMaxSide(const std::string& file, double w, double h) {
    if (w <= SdlImage::MaxSide && h <= SdlImage::MaxSide) return true;
    auto px = [](double v) { return std::to_string(static_cast<long long>(std::ceil(v))); };
    Log::error("renderer: image " + file + ": " + px(w) + " x " + px(h) + " px is larger than the " +
               std::to_string(SdlImage::MaxSide) + " px a side a picture may be");
    return false;
}
} // namespace

std::shared_ptr<Image> SdlRenderer::loadImage(const std::string& file) {
    if (auto it = images_.find(file); it != images_.end()) return it->second;
    auto img = std::make_shared<SdlImage>();
    img->owner = owner_;
    img->file = file;
    if (endsWithNoCase(file, ".svg")) {
        std::string text, why;
        if (!BoundedFile::read(file, BoundedFile::AssetLimit, text, why)) {
            Log::error("renderer: cannot open image " + why);
            return nullptr;
        }
        img->svgData = std::make_shared<const std::string>(std::move(text));
        // Where the root states its size in pixels the picture is only checked by a one-pixel
        // rasterisation; a full one at the natural size would only be thrown away.
        const auto declared = SdlImage::declaredSize(*img->svgData);
        // A picture's size is known, and bounded, before anything is rasterised at it.
        const auto stated = SdlImage::statedPixels(*img->svgData);
        if (!stated) {
            Log::error("renderer: SVG " + file + ": its root states no width and height in pixels");
            return nullptr;
        }
        if (!fitsMaxSide(file, stated->first, stated->second)) return nullptr;
        SDL_RWops* rw = SDL_RWFromConstMem(img->svgData->data(), static_cast<int>(img->svgData->size()));
        SDL_Surface* natural = rw ? (declared ? IMG_LoadSizedSVG_RW(rw, 1, 1) : IMG_LoadSVG_RW(rw)) : nullptr;
        if (rw) SDL_RWclose(rw);
        if (!natural || natural->w <= 0 || natural->h <= 0) {
            Log::error("renderer: cannot decode SVG " + file + ": " + (natural ? "no picture" : IMG_GetError()));
            if (natural) SDL_FreeSurface(natural);
            return nullptr;
        }
        img->svg = true;
        img->w = declared ? declared->first : natural->w;
        img->h = declared ? declared->second : natural->h;
        SDL_FreeSurface(natural);
    } else {
        std::string bytes, why;
        if (!BoundedFile::read(file, BoundedFile::AssetLimit, bytes, why)) {
            Log::error("renderer: cannot open image " + why);
            return nullptr;
        }
        // A PNG states its size up front: a small file can hold a huge picture.
        const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
        auto be32 = [b](std::size_t at) {
            return static_cast<double>(b[at]) * 16777216 + b[at + 1] * 65536 + b[at + 2] * 256 + b[at + 3];
        };
        if (bytes.size() >= 24 && bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0 && bytes.compare(12, 4, "IHDR") == 0 &&
            !fitsMaxSide(file, be32(16), be32(20)))
            return nullptr;
        SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
        SDL_Surface* surf = rw ? IMG_Load_RW(rw, 1) : nullptr;
        if (!surf) {
            Log::error("renderer: cannot decode image " + file + ": " + IMG_GetError());
            return nullptr;
        }
        img->bitmap = SdlImage::toArgb(surf);
        if (!img->bitmap.surface) {
            Log::error("renderer: cannot convert image " + file + ": " + SDL_GetError());
            return nullptr;
        }
        img->w = img->bitmap.surface->w;
        img->h = img->bitmap.surface->h;
    }
    images_[file] = img;
    return img;
}

long long SdlRenderer::rasterisations() const { return owner_->rasterisations; }

void SdlRenderer::rasteriseInBackground(bool on) {
    if (on == (rasteriser_ != nullptr)) return;
    if (on) {
        rasteriser_ = std::make_unique<Rasteriser>(threadsAvailable);
    } else {
        adoptFinished();
        rasteriser_.reset(); // waits for the picture in the making; the rest are dropped
        for (auto& [file, image] : images_) static_cast<SdlImage&>(*image).pending = false;
    }
    owner_->rasteriser = rasteriser_.get();
}

void SdlRenderer::adoptFinished() {
    if (!rasteriser_) return;
    for (auto& d : rasteriser_->takeDone(renderer_, owner_->readablePictures)) {
        d.image->pending = false;
        d.image->adopt(renderer_, d.picture, d.texture);
    }
}

void SdlRenderer::clear(Color color) {
    ++frame_;
    owner_->frame = frame_;
    drawCalls_ = 0;
    adoptFinished();
    evictText();
    keepPicturesInBudget();
    // A window's game screen in the colour; the whole target black first only where the
    // game screen leaves bars beside it (a second pass over every pixel otherwise).
    int outW = 0, outH = 0;
    const bool bars = !headless() && SDL_GetRendererOutputSize(renderer_, &outW, &outH) == 0 &&
                      (viewX_ > 0 || viewY_ > 0 || viewW_ < outW || viewH_ < outH);
    if (bars) {
        // the whole target (letterbox bars) black, the game screen in the colour
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer_, toByte(color.r), toByte(color.g), toByte(color.b), 255);
        SDL_Rect all{0, 0, viewW_, viewH_};
        SDL_RenderFillRect(renderer_, &all);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        return;
    }
    SDL_SetRenderDrawColor(renderer_, toByte(color.r), toByte(color.g), toByte(color.b), 255);
    SDL_RenderClear(renderer_);
}

void SdlRenderer::fillRect(const RectF& rect, Color color) {
    if (color.a <= 0 || rect.w <= 0 || rect.h <= 0) return;
    const Uint8 alpha = toByte(color.a);
    SDL_SetRenderDrawColor(renderer_, toByte(color.r), toByte(color.g), toByte(color.b), alpha);
    SDL_FRect r{rect.x, rect.y, rect.w, rect.h};
    // An opaque fill blended gives exactly its colour; filled as it is, it is a plain store per
    // pixel instead of a blend.
    if (alpha == 255) SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_RenderFillRectF(renderer_, &r);
    if (alpha == 255) SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    ++drawCalls_;
    if (drawLog_)
        drawLog_->push_back({nullptr, r.x, r.y, r.w, r.h, toByte(color.r), toByte(color.g), toByte(color.b),
                             toByte(color.a)});
}

void SdlRenderer::drawImage(const Image& image, const RectF& dst, Color tint, float rotationDegrees, bool flipX,
                            bool flipY) {
    if (tint.a <= 0 || dst.w == 0 || dst.h == 0) return;
    auto* img = dynamic_cast<const SdlImage*>(&image);
    if (!img || img->owner != owner_) return; // an image of another renderer has no textures here
    RectF d = dst;
    if (d.w < 0) {
        d.x += d.w;
        d.w = -d.w;
        flipX = !flipX;
    }
    if (d.h < 0) {
        d.y += d.h;
        d.h = -d.h;
        flipY = !flipY;
    }
    // Skip what lies wholly off screen (a rotated rectangle stays within its diagonal).
    float reach = std::sqrt(d.w * d.w + d.h * d.h) * 0.5f;
    Vec2 c = d.center();
    if (c.x + reach < 0 || c.y + reach < 0 || c.x - reach > viewW_ || c.y - reach > viewH_) return;
    // SDL draws at the whole pixels below the rectangle's position and size; a texture of
    // exactly that size is copied as it is, any other is scaled (through a temporary picture
    // of the drawn size, every frame).
    const int drawnW = static_cast<int>(d.w), drawnH = static_cast<int>(d.h);
    const PictureTexture pic = img->textureFor(renderer_, std::max(drawnW, 1), std::max(drawnH, 1));
    if (!pic.texture) return;
    SDL_Texture* tex = pic.texture;
    const Uint8 alpha = toByte(tint.a);
    const bool plainTint = alpha == 255 && toByte(tint.r) == 255 && toByte(tint.g) == 255 && toByte(tint.b) == 255;
    SDL_SetTextureColorMod(tex, toByte(tint.r), toByte(tint.g), toByte(tint.b));
    SDL_SetTextureAlphaMod(tex, alpha);
    SDL_FRect r{d.x, d.y, d.w, d.h};
    int flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
    if (rotationDegrees == 0 && flip == 0 && alpha == 255 && pic.w == drawnW && pic.h == drawnH &&
        pic.opaqueBottom - pic.opaqueTop >= MinOpaqueRows) {
        // The wholly opaque rows are copied without blending (the same pixels, a fraction of
        // the work); the rows above and below them are blended as usual.
        const int x = static_cast<int>(d.x), y = static_cast<int>(d.y);
        const int bands[4] = {0, pic.opaqueTop, pic.opaqueBottom, pic.h};
        for (int i = 0; i < 3; ++i) {
            const int top = bands[i], rows = bands[i + 1] - bands[i];
            if (rows <= 0) continue;
            SDL_Rect src{0, top, pic.w, rows};
            if (i == 1 && plainTint && copyDirect(pic, {src.x, src.y, src.w, src.h}, x, y + top)) continue;
            SDL_FRect to{static_cast<float>(x), static_cast<float>(y + top), static_cast<float>(pic.w),
                         static_cast<float>(rows)};
            SDL_SetTextureBlendMode(tex, i == 1 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
            SDL_RenderCopyF(renderer_, tex, &src, &to);
        }
        SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    } else if (rotationDegrees == 0 && flip == 0 && pic.w * pic.h >= MinClippedScalePixels) {
        drawScaled(pic, d, alpha == 255, plainTint, packRgb(tint));
    } else if (rotationDegrees == 0 && flip == 0) {
        SDL_RenderCopyF(renderer_, tex, nullptr, &r);
    } else {
        SDL_RenderCopyExF(renderer_, tex, nullptr, &r, rotationDegrees, nullptr, static_cast<SDL_RendererFlip>(flip));
    }
    ++drawCalls_;
    if (drawLog_)
        drawLog_->push_back({tex, r.x, r.y, r.w, r.h, toByte(tint.r), toByte(tint.g), toByte(tint.b), alpha,
                             rotationDegrees, flip});
}

// A picture drawn scaled (a zoom in progress reuses a near size): SDL would scale a picture
// that reaches past the screen's edge into a temporary one of its whole size first, and
// blend every row. Only the part on screen is scaled here, and where the tint is opaque the
// wholly opaque rows are scaled straight onto the screen. Band edges fall on whole pixels
// shared by both neighbours, so no row is left out or drawn twice.
void SdlRenderer::drawScaled(const PictureTexture& pic, const RectF& d, bool opaqueTint, bool plainTint,
                             std::uint32_t tint) {
    const float sx = d.w / pic.w, sy = d.h / pic.h;
    const float vx0 = std::max(d.x, 0.0f), vy0 = std::max(d.y, 0.0f);
    const float vx1 = std::min(d.x + d.w, static_cast<float>(viewW_)), vy1 = std::min(d.y + d.h, static_cast<float>(viewH_));
    if (vx0 >= vx1 || vy0 >= vy1) return;
    // the picture's columns and rows under the visible part, whole pixels outwards
    const int c0 = std::clamp(static_cast<int>(std::floor((vx0 - d.x) / sx)), 0, pic.w);
    const int c1 = std::clamp(static_cast<int>(std::ceil((vx1 - d.x) / sx)), c0, pic.w);
    const int r0 = std::clamp(static_cast<int>(std::floor((vy0 - d.y) / sy)), 0, pic.h);
    const int r1 = std::clamp(static_cast<int>(std::ceil((vy1 - d.y) / sy)), r0, pic.h);
    auto edgeX = [&](int c) { return std::clamp(std::round(d.x + c * sx), 0.0f, static_cast<float>(viewW_)); };
    auto edgeY = [&](int row) { return std::clamp(std::round(d.y + row * sy), 0.0f, static_cast<float>(viewH_)); };
    const float x0 = edgeX(c0), x1 = edgeX(c1);
    if (x1 <= x0) return;
    const bool split = opaqueTint && pic.opaqueBottom - pic.opaqueTop >= MinOpaqueRows;
    // A size that lasts one frame (the camera zooms) takes the nearest pixel: filtering a
    // blended picture costs SDL two temporary copies and three passes, the nearest one pass.
    if (pic.zooming) SDL_SetTextureScaleMode(pic.texture, SDL_ScaleModeNearest);
    const int bands[4] = {r0, split ? std::clamp(pic.opaqueTop, r0, r1) : r1, split ? std::clamp(pic.opaqueBottom, r0, r1) : r1,
                          r1};
    for (int i = 0; i < 3; ++i) {
        if (bands[i + 1] <= bands[i]) continue;
        const float y0 = edgeY(bands[i]), y1 = edgeY(bands[i + 1]);
        if (y1 <= y0) continue;
        SDL_Rect src{c0, bands[i], c1 - c0, bands[i + 1] - bands[i]};
        // Mid-zoom the renderer stretches bands of opaque tint itself: the opaque one of an
        // untinted picture copied, the others blended (and tinted) as SDL blends them.
        if (pic.zooming && opaqueTint &&
            stretchDirect(pic, {src.x, src.y, src.w, src.h},
                          {static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0), static_cast<int>(y1 - y0)},
                          !(split && i == 1 && plainTint), tint))
            continue;
        SDL_FRect to{x0, y0, x1 - x0, y1 - y0};
        SDL_SetTextureBlendMode(pic.texture, split && i == 1 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_RenderCopyF(renderer_, pic.texture, &src, &to);
    }
    if (pic.zooming) {
        // the software renderer reads the mode as it draws its queue
        SDL_RenderFlush(renderer_);
        SDL_SetTextureScaleMode(pic.texture, SDL_ScaleModeLinear);
    }
    SDL_SetTextureBlendMode(pic.texture, SDL_BLENDMODE_BLEND);
}

bool SdlRenderer::directTarget(PixelBlit::Target& target, SDL_Texture* texture, PixelBlit::Pixels& pixels) {
    if (!software_ || !directOn_) return false;
    // what was queued before lands first
    SDL_RenderFlush(renderer_);
    SDL_Surface* screen = surface_ ? surface_ : SDL_GetWindowSurface(window_);
    if (!screen || SDL_MUSTLOCK(screen) || screen->format->BytesPerPixel != 4 || screen->format->Rmask != 0x00ff0000u ||
        screen->format->Gmask != 0x0000ff00u || screen->format->Bmask != 0x000000ffu ||
        viewX_ < 0 || viewY_ < 0 || viewX_ + viewW_ > screen->w || viewY_ + viewH_ > screen->h)
        return false;
    target = {screen->pixels, screen->pitch, screen->w, screen->h, screen->format->Amask != 0};
    // A picture's texture on this renderer holds its pixels: locked, they are read in place.
    void* data = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture, nullptr, &data, &pitch) != 0) return false;
    pixels = {data, pitch};
    return true;
}

bool SdlRenderer::copyDirect(const PictureTexture& pic, PixelBlit::Rect src, int x, int y) {
    PixelBlit::Target target;
    PixelBlit::Pixels pixels;
    if (!directTarget(target, pic.texture, pixels)) return false;
    PixelBlit::copy(pixels, src, target, viewX_ + x, viewY_ + y, {viewX_, viewY_, viewW_, viewH_});
    SDL_UnlockTexture(pic.texture);
    ++directCopies_;
    return true;
}

bool SdlRenderer::stretchDirect(const PictureTexture& pic, PixelBlit::Rect src, PixelBlit::Rect dst, bool blended,
                                std::uint32_t tint) {
    if (dst.x < 0 || dst.y < 0 || dst.x + dst.w > viewW_ || dst.y + dst.h > viewH_) return false;
    PixelBlit::Target target;
    PixelBlit::Pixels pixels;
    if (!directTarget(target, pic.texture, pixels)) return false;
    const PixelBlit::Rect onto{viewX_ + dst.x, viewY_ + dst.y, dst.w, dst.h};
    const bool drawn =
        blended ? blit_.stretchBlended(pixels, src, target, onto, tint) : blit_.stretch(pixels, src, target, onto);
    SDL_UnlockTexture(pic.texture);
    directStretches_ += drawn;
    return drawn;
}

void SdlRenderer::prepareImage(const Image& image, float w, float h) {
    auto* img = dynamic_cast<const SdlImage*>(&image);
    if (!img || img->owner != owner_ || w < 1 || h < 1) return;
    img->prepare(static_cast<int>(w), static_cast<int>(h));
}

std::size_t SdlRenderer::pictureBytes() const {
    std::size_t n = 0;
    for (const auto& [file, image] : images_) n += static_cast<const SdlImage&>(*image).textureBytes();
    return n;
}

void SdlRenderer::setScreenCovered(bool covered) { owner_->covered = covered; }

int SdlRenderer::picturesInMaking() const {
    int n = 0;
    for (const auto& [file, image] : images_) n += static_cast<const SdlImage&>(*image).pending ? 1 : 0;
    return n;
}

// Pictures of floors left behind and of sizes a zoom passed through would pile up over a
// climb: past the budget, what was not drawn lately goes (and is made again if it comes back).
void SdlRenderer::keepPicturesInBudget() {
    const std::size_t budget = std::max<std::size_t>(MinPictureBudget, static_cast<std::size_t>(viewW_) * viewH_ * 4 *
                                                                           PictureBudgetScreens);
    for (const auto& [file, image] : images_)
        droppedSinceTrim_ = static_cast<const SdlImage&>(*image).dropPassed() > 0 || droppedSinceTrim_;
    std::size_t bytes = pictureBytes();
    if (bytes > budget && frame_ > IdleFrames) {
        struct Idle {
            std::uint64_t usedFrame;
            const SdlImage* image;
            int w, h;
        };
        std::vector<Idle> idle;
        for (const auto& [file, image] : images_) {
            const auto& img = static_cast<const SdlImage&>(*image);
            for (const auto& s : img.sized)
                if (s.usedFrame + IdleFrames < frame_) idle.push_back({s.usedFrame, &img, s.picture.w, s.picture.h});
        }
        std::stable_sort(idle.begin(), idle.end(), [](const Idle& a, const Idle& b) { return a.usedFrame < b.usedFrame; });
        for (const Idle& i : idle) {
            if (bytes <= budget) break;
            bytes -= i.image->drop(i.w, i.h);
            droppedSinceTrim_ = true;
        }
    }
#if defined(__GLIBC__)
    // Pictures are made on the rasteriser's thread and freed on this one: the allocator keeps
    // what they took in that thread's heap unless asked to hand it back.
    if (frame_ % TrimFrames == 0 && (droppedSinceTrim_ || owner_->rasterisations != rasterisationsAtTrim_)) {
        rasterisationsAtTrim_ = owner_->rasterisations;
        droppedSinceTrim_ = false;
        malloc_trim(0);
    }
#endif
}

// ---------------------------------------------------------------- text

TTF_Font* SdlRenderer::font(int pixelSize) {
    pixelSize = std::clamp(pixelSize, 1, 1000);
    if (auto it = fonts_.find(pixelSize); it != fonts_.end()) return it->second;
    if (fontFailed_) return nullptr;
    TTF_Font* f = openFont(pixelSize);
    if (!f) {
        Log::error(std::string("renderer: cannot open the font ") + FontFile + ": " + TTF_GetError());
        fontFailed_ = true;
        return nullptr;
    }
    fonts_[pixelSize] = f;
    return f;
}

void SdlRenderer::warmText(int pixelSize, std::string_view sample) {
    TTF_Font* f = font(pixelSize);
    if (!f || sample.empty()) return;
    // Rendering (not only measuring) makes each glyph's pixels too, which the font keeps.
    const std::string text(sample);
    if (SDL_Surface* s = TTF_RenderUTF8_Blended(f, text.c_str(), SDL_Color{255, 255, 255, 255})) SDL_FreeSurface(s);
}

bool SdlRenderer::hasFontSize(int pixelSize) const { return fonts_.count(std::clamp(pixelSize, 1, 1000)) > 0; }

// A font file of a few hundred KiB (the page's, cut down to the game's texts) is read once and
// every size opens from memory: there each glyph's read from the file went through the file
// system's script and a new size resolved the path again. A large font stays a file.
TTF_Font* SdlRenderer::openFont(int pixelSize) {
    constexpr std::uintmax_t KeptFontLimit = 1024 * 1024;
    if (!fontRead_) {
        fontRead_ = true;
        std::error_code ec;
        const std::uintmax_t size = std::filesystem::file_size(FontFile, ec);
        std::string error;
        if (!ec && size <= KeptFontLimit && !BoundedFile::read(FontFile, KeptFontLimit, fontBytes_, error))
            fontBytes_.clear();
    }
    if (fontBytes_.empty()) return TTF_OpenFont(FontFile, pixelSize);
    SDL_RWops* rw = SDL_RWFromConstMem(fontBytes_.data(), static_cast<int>(fontBytes_.size()));
    return rw ? TTF_OpenFontRW(rw, 1, pixelSize) : nullptr;
}

int SdlRenderer::textWidth(TTF_Font* f, const std::string& s) {
    int w = 0, h = 0;
    if (s.empty() || TTF_SizeUTF8(f, s.c_str(), &w, &h) != 0) return 0;
    return w;
}

std::vector<TextLine> SdlRenderer::layout(std::string_view utf8, int pixelSize, Color baseColor, bool richText,
                                          float wrapWidth) {
    TTF_Font* f = font(pixelSize);
    if (!f) return {};
    return layoutText(utf8, baseColor, richText, wrapWidth, [this, f](const std::string& s) { return textWidth(f, s); });
}

Vec2 SdlRenderer::measureText(std::string_view utf8, float fontSize, float wrapWidth) {
    int px = static_cast<int>(std::lround(fontSize));
    TTF_Font* f = font(px);
    if (!f || utf8.empty()) return {0, 0};
    const auto& lines = laidOut(utf8, px, Color{}, true, wrapWidth);
    int widest = 0;
    for (const auto& l : lines) widest = std::max(widest, l.width);
    return {static_cast<float>(widest), static_cast<float>(lines.size() * TTF_FontLineSkip(f))};
}

const std::vector<TextLine>& SdlRenderer::laidOut(std::string_view utf8, int pixelSize, Color baseColor,
                                                                bool richText, float wrapWidth) {
    const int limit = wrapWidth > 0 ? static_cast<int>(std::floor(wrapWidth + 0.5f)) : 0;
    const std::uint32_t rgba = (packRgb(baseColor) << 8) | toByte(baseColor.a);
    auto it = layouts_.find(std::make_tuple(utf8, pixelSize, rgba, richText, limit));
    if (it == layouts_.end())
        it = layouts_
                 .emplace(LayoutKey{std::string(utf8), pixelSize, rgba, richText, limit},
                          CachedLayout{layout(utf8, pixelSize, baseColor, richText, wrapWidth), 0})
                 .first;
    it->second.lastUsed = frame_;
    return it->second.lines;
}

SdlRenderer::CachedText* SdlRenderer::textTexture(std::string_view text, int pixelSize, Color color) {
    auto it = texts_.find(std::make_tuple(text, pixelSize, packRgb(color)));
    if (it == texts_.end()) {
        TTF_Font* f = font(pixelSize);
        if (!f) return nullptr;
        SDL_Color c{toByte(color.r), toByte(color.g), toByte(color.b), 255};
        const std::string line(text);
        SDL_Surface* surf = TTF_RenderUTF8_Blended(f, line.c_str(), c);
        if (!surf) return nullptr;
        SDL_Texture* tex = SDL_CreateTextureFromSurface(renderer_, surf);
        CachedText entry{tex, surf->w, surf->h, frame_};
        SDL_FreeSurface(surf);
        if (!tex) return nullptr;
        SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
        it = texts_.emplace(std::make_tuple(line, pixelSize, packRgb(color)), entry).first;
    }
    it->second.lastUsed = frame_;
    return &it->second;
}

// Text that changes every frame (clocks, counters) would pile up; drop what was not drawn
// in the last frames once the cache grows.
void SdlRenderer::evictText() {
    if (texts_.size() >= TextCacheSoftLimit)
        for (auto it = texts_.begin(); it != texts_.end();) {
            if (it->second.lastUsed + 2 < frame_) {
                SDL_DestroyTexture(it->second.texture);
                it = texts_.erase(it);
            } else {
                ++it;
            }
        }
    if (layouts_.size() >= TextCacheSoftLimit)
        std::erase_if(layouts_, [this](const auto& entry) { return entry.second.lastUsed + 2 < frame_; });
}

void SdlRenderer::drawText(std::string_view utf8, const RectF& box, const TextStyle& style) {
    if (utf8.empty() || style.color.a <= 0) return;
    int px = static_cast<int>(std::lround(style.fontSize));
    TTF_Font* f = font(px);
    if (!f) return;
    const auto& lines = laidOut(utf8, px, style.color, style.richText, style.wrap ? box.w : 0);
    const int lineSkip = TTF_FontLineSkip(f);
    const float total = static_cast<float>(lines.size() * lineSkip);

    int row = static_cast<int>(style.alignment) / 3; // upper, middle, lower
    int col = static_cast<int>(style.alignment) % 3; // left, centre, right
    float y = row == 0 ? box.y : row == 1 ? box.y + (box.h - total) * 0.5f : box.y + box.h - total;
    for (const auto& line : lines) {
        float x = col == 0 ? box.x : col == 1 ? box.x + (box.w - line.width) * 0.5f : box.x + box.w - line.width;
        for (const auto& run : line.runs) {
            if (run.text.empty()) continue;
            CachedText* t = textTexture(run.text, px, run.color);
            if (!t) continue;
            SDL_SetTextureAlphaMod(t->texture, toByte(run.color.a));
            SDL_FRect r{std::round(x), std::round(y), static_cast<float>(t->w), static_cast<float>(t->h)};
            SDL_RenderCopyF(renderer_, t->texture, nullptr, &r);
            ++drawCalls_;
            if (drawLog_) drawLog_->push_back({t->texture, r.x, r.y, r.w, r.h, 255, 255, 255, toByte(run.color.a)});
            x += t->w;
        }
        y += lineSkip;
    }
}

// ---------------------------------------------------------------- output

bool SdlRenderer::writePng(const std::filesystem::path& path) {
    std::string why;
    if (path.has_parent_path() && !PrivateFiles::createDirs(path.parent_path(), why)) {
        Log::error("renderer: cannot write screenshot " + path.string() + ": " + why);
        return false;
    }
    SDL_Surface* shot = nullptr;
    if (headless()) {
        SDL_RenderFlush(renderer_);
        shot = surface_;
    } else {
        shot = SDL_CreateRGBSurfaceWithFormat(0, viewW_, viewH_, 32, SDL_PIXELFORMAT_ARGB8888);
        // read-back rectangles are in target pixels, not relative to the viewport
        SDL_Rect area{viewX_, viewY_, viewW_, viewH_};
        if (!shot || SDL_RenderReadPixels(renderer_, &area, SDL_PIXELFORMAT_ARGB8888, shot->pixels, shot->pitch)) {
            Log::error("renderer: cannot read the frame for " + path.string() + ": " + SDL_GetError());
            if (shot) SDL_FreeSurface(shot);
            return false;
        }
    }
    // Written owner-only beside its place and renamed there, so a failed write leaves an older
    // picture whole.
    std::filesystem::path tmp = path;
    tmp += ".tmp";
    bool ok = false;
    std::string fault;
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) fault = std::strerror(errno);
    FILE* fp = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
    if (fd >= 0 && !fp) ::close(fd);
    if (SDL_RWops* rw = fp ? SDL_RWFromFP(fp, SDL_TRUE) : nullptr) {
        ok = IMG_SavePNG_RW(shot, rw, 1) == 0;
        if (!ok) fault = IMG_GetError();
    } else if (fp) {
        std::fclose(fp);
        fault = SDL_GetError();
    }
    if (ok && std::rename(tmp.c_str(), path.c_str()) != 0) {
        fault = std::strerror(errno);
        ok = false;
    }
    if (!ok) {
        ::unlink(tmp.c_str());
        Log::error("renderer: cannot write screenshot " + path.string() + ": " + fault);
    }
    if (shot != surface_) SDL_FreeSurface(shot);
    if (ok) Log::info("screenshot written: " + path.string());
    return ok;
}

SDL_Surface* SdlRenderer::surface() {
    if (surface_) SDL_RenderFlush(renderer_);
    return surface_;
}

void SdlRenderer::present() {
    if (!headless()) SDL_RenderPresent(renderer_);
}

} // namespace engine
