#include "platform/render/SdlImage.h"

#include "platform/render/PictureWorker.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine {

namespace {

constexpr int MaxImageSide = SdlImage::MaxSide;
constexpr std::size_t SizesPerImage = 6;
// Small pictures keep more sizes while all of them take little: particles shrink through
// every size from a dozen pixels down to one, and a ledge picture is drawn at eight widths;
// with six sizes they were made again every few frames.
constexpr std::size_t SizesPerSmallImage = 32;
constexpr std::size_t SmallImageBytes = 256 * 1024;
// A zooming camera asks for a new size every frame, and rasterising a backdrop again each time
// stalls those frames. While the size changes, a picture up to ReuseHeadroom larger is drawn
// scaled down, and new pictures get RasterHeadroom to grow into; a size drawn SettleDraws
// times in frames without a break gets its exact picture, so a still screen stays crisp (and
// is copied without scaling).
constexpr double ReuseHeadroom = 1.2;
constexpr double RasterHeadroom = 1.1;
constexpr int SettleDraws = 30;
// A size of a picture that never settled, not drawn or asked for in this many frames while
// another size of it was, is one a zoom passed through (let go of where they take more than
// a small picture's sizes).
constexpr std::uint64_t PassedFrames = 2;
constexpr std::size_t MaxAskedSizes = 16;
// Pixels of new pictures one frame may rasterise in place in a window (some 4 ms of work).
constexpr long long InPlacePixelsPerFrame = 80000;

void destroy(PictureTexture& t) {
    if (t.texture) SDL_DestroyTexture(t.texture);
    t.texture = nullptr;
}

std::size_t bytesOf(const PictureTexture& t) { return static_cast<std::size_t>(t.w) * t.h * 4; }

// Rows [top, bottom): the longest run of rows with no pixel short of opaque.
void findOpaqueRows(const SDL_Surface* s, int& top, int& bottom) {
    top = bottom = 0;
    int runStart = 0;
    for (int y = 0; y < s->h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
        bool opaque = true;
        for (int x = 0; x < s->w && opaque; ++x) opaque = (row[x] >> 24) == 0xff;
        if (!opaque) {
            runStart = y + 1;
            continue;
        }
        if (y + 1 - runStart > bottom - top) {
            top = runStart;
            bottom = y + 1;
        }
    }
}

} // namespace

SdlImage::~SdlImage() {
    if (owner && owner->renderer) {
        for (auto& s : sized) destroy(s.picture);
        destroy(bitmapTexture);
    }
    if (bitmap.surface) SDL_FreeSurface(bitmap.surface);
}

PictureTexture SdlImage::textureFor(SDL_Renderer* r, int pw, int ph) const {
    if (!svg) {
        if (!bitmapTexture.texture && bitmap.surface) bitmapTexture = makeTexture(r, bitmap, owner->readablePictures);
        return bitmapTexture;
    }
    pw = std::clamp(pw, 1, MaxImageSide);
    ph = std::clamp(ph, 1, MaxImageSide);
    ++clock;
    const std::uint64_t frame = owner->frame;
    std::erase_if(asked, [frame](const Asked& a) { return a.lastFrame + 1 < frame; });
    auto a = std::find_if(asked.begin(), asked.end(), [&](const Asked& q) { return q.w == pw && q.h == ph; });
    // a size new to a picture that has others: the camera is zooming, or another sprite
    const bool changing = a == asked.end() && !sized.empty();
    if (a == asked.end()) {
        // every size left was asked this frame or the one before
        const bool zoomingNow = changing && std::any_of(asked.begin(), asked.end(), [frame](const Asked& q) {
            return q.lastFrame + 1 == frame;
        });
        if (asked.size() >= MaxAskedSizes) asked.erase(asked.begin());
        asked.push_back({pw, ph, 0, frame, frame, zoomingNow});
        a = asked.end() - 1;
    }
    // Every sprite drawn at the size in its first frame alike (the same picture side by side).
    const bool zooming = a->zooming && a->firstFrame == frame;
    ++a->draws;
    a->lastFrame = frame;
    const bool settled = a->draws >= SettleDraws;
    auto use = [this, zooming](Sized& s) {
        s.used = clock;
        s.usedFrame = owner->frame;
        PictureTexture p = s.picture;
        p.zooming = zooming;
        return p;
    };
    Sized* close = nullptr;
    for (auto& s : sized) {
        if (s.picture.w == pw && s.picture.h == ph) {
            s.settled = s.settled || settled;
            return use(s);
        }
        const auto& p = s.picture;
        if (p.w >= pw && p.h >= ph && p.w <= pw * ReuseHeadroom && p.h <= ph * ReuseHeadroom &&
            (!close || p.w * p.h < close->picture.w * close->picture.h))
            close = &s;
    }
    if (!settled) {
        if (close) return use(*close);
        if (changing) {
            pw = std::min(MaxImageSide, static_cast<int>(std::ceil(pw * RasterHeadroom)));
            ph = std::min(MaxImageSide, static_cast<int>(std::ceil(ph * RasterHeadroom)));
            // A picture of that size already made serves (a one-pixel particle asks for two,
            // and the two-pixel picture was made again every frame it showed).
            for (auto& s : sized)
                if (s.picture.w == pw && s.picture.h == ph) return use(s);
        }
    }
    // In the background, what there is stands in until the new picture is made. A host's picture
    // worker makes the first one too: the picture shows a few frames late rather than stall one.
    if (owner->rasteriser && (!sized.empty() || PictureWorker::installed())) {
        if (!pending) postRaster(pw, ph);
        if (sized.empty()) return {};
        const double wanted = static_cast<double>(pw) * ph;
        auto off = [&](const Sized& s) {
            return std::abs(std::log(static_cast<double>(s.picture.w) * s.picture.h / wanted));
        };
        return use(*std::min_element(sized.begin(), sized.end(),
                                     [&](const Sized& a, const Sized& b) { return off(a) < off(b); }));
    }
    // A picture seen for the first time is made in place while this frame's share of such work
    // lasts; past it (a backdrop, a scene's worth of pictures), in a window it is made in the
    // background and drawn from the frame it is ready (a scene's first frames are under the
    // curtain; pictures scrolling in were asked for ahead).
    const long long pixels = static_cast<long long>(pw) * ph;
    if (owner->rasteriser) {
        if (owner->inPlaceFrame != frame) {
            owner->inPlaceFrame = frame;
            owner->inPlacePixels = 0;
        }
        if (owner->covered || owner->inPlacePixels + pixels > InPlacePixelsPerFrame) {
            if (!pending) postRaster(pw, ph);
            return {};
        }
        owner->inPlacePixels += pixels;
    }
    return adopt(r, rasterise(*svgData, pw, ph));
}

void SdlImage::prepare(int pw, int ph) const {
    if (!svg || !owner->rasteriser) return;
    pw = std::clamp(pw, 1, MaxImageSide);
    ph = std::clamp(ph, 1, MaxImageSide);
    // A picture near the size either way stands in when the sprite comes into view, and its
    // drawing asks for a new one then if it must. Made ahead at every size a zoom passes
    // through, a backdrop beyond the screen's edge was rasterised again every few frames.
    for (auto& s : sized) {
        const auto& p = s.picture;
        if (p.w * ReuseHeadroom >= pw && p.h * ReuseHeadroom >= ph && p.w <= pw * ReuseHeadroom &&
            p.h <= ph * ReuseHeadroom) {
            s.usedFrame = owner->frame; // about to be drawn: kept through the budget
            return;
        }
    }
    if (!pending) postRaster(pw, ph);
}

PictureTexture SdlImage::makeTexture(SDL_Renderer* r, const RasterPicture& picture, bool readable) {
    SDL_Texture* tex = nullptr;
    if (readable) {
        const SDL_Surface* s = picture.surface;
        tex = SDL_CreateTexture(r, s->format->format, SDL_TEXTUREACCESS_STREAMING, s->w, s->h);
        if (tex && SDL_UpdateTexture(tex, nullptr, s->pixels, s->pitch) != 0) {
            SDL_DestroyTexture(tex);
            tex = nullptr;
        }
    }
    if (!tex) tex = SDL_CreateTextureFromSurface(r, picture.surface);
    if (!tex) return {};
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    return {tex, picture.surface->w, picture.surface->h, picture.opaqueTop, picture.opaqueBottom};
}

PictureTexture SdlImage::adopt(SDL_Renderer* r, RasterPicture picture, PictureTexture made) const {
    if (!picture.surface && !made.texture) return {};
    ++owner->rasterisations;
    if (!made.texture) made = makeTexture(r, picture, owner->readablePictures);
    if (picture.surface) SDL_FreeSurface(picture.surface);
    if (!made.texture) return {};
    while (sized.size() >= SizesPerSmallImage ||
           (sized.size() >= SizesPerImage && textureBytes() + bytesOf(made) > SmallImageBytes)) {
        auto oldest = std::min_element(sized.begin(), sized.end(),
                                       [](const Sized& a, const Sized& b) { return a.used < b.used; });
        destroy(oldest->picture);
        sized.erase(oldest);
    }
    sized.push_back({made, clock, owner->frame});
    return made;
}

std::size_t SdlImage::textureBytes() const {
    std::size_t n = bitmapTexture.texture ? bytesOf(bitmapTexture) : 0;
    for (const auto& s : sized) n += bytesOf(s.picture);
    return n;
}

std::size_t SdlImage::dropPassed() const {
    if (textureBytes() <= SmallImageBytes) return 0; // a particle's sizes come round again
    const std::uint64_t frame = owner->frame;
    auto recent = [frame](const Sized& s) { return s.usedFrame + PassedFrames >= frame; };
    if (std::none_of(sized.begin(), sized.end(), recent)) return 0;
    std::size_t freed = 0;
    std::erase_if(sized, [&](Sized& s) {
        if (s.settled || recent(s)) return false;
        freed += bytesOf(s.picture);
        destroy(s.picture);
        return true;
    });
    return freed;
}

std::size_t SdlImage::drop(int pw, int ph) const {
    std::size_t freed = 0;
    std::erase_if(sized, [&](Sized& s) {
        if (s.picture.w != pw || s.picture.h != ph) return false;
        freed += bytesOf(s.picture);
        destroy(s.picture);
        return true;
    });
    return freed;
}

RasterPicture SdlImage::toArgb(SDL_Surface* surface) {
    if (!surface) return {};
    // The targets are ARGB (the window's frame buffer and the headless screen): a texture of
    // the same order is blended by SDL's fast path, any other order pixel by pixel.
    SDL_Surface* argb = surface->format->format == SDL_PIXELFORMAT_ARGB8888
                            ? surface
                            : SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    if (argb != surface) SDL_FreeSurface(surface);
    if (!argb) return {};
    RasterPicture p{argb, 0, 0};
    if (SDL_MUSTLOCK(argb)) return p;
    findOpaqueRows(argb, p.opaqueTop, p.opaqueBottom);
    return p;
}

RasterPicture SdlImage::rasterise(const std::string& svgText, int pw, int ph) {
    SDL_RWops* rw = SDL_RWFromConstMem(svgText.data(), static_cast<int>(svgText.size()));
    SDL_Surface* surf = rw ? IMG_LoadSizedSVG_RW(rw, pw, ph) : nullptr;
    if (rw) SDL_RWclose(rw);
    if (!surf) return {};
    // The picture keeps its proportions; one drawn at others is stretched here once, rather
    // than by every frame's drawing.
    if (surf->w != pw || surf->h != ph) {
        SDL_Surface* fitted = SDL_CreateRGBSurfaceWithFormat(0, pw, ph, 32, surf->format->format);
        if (fitted && SDL_SoftStretchLinear(surf, nullptr, fitted, nullptr) == 0) {
            SDL_FreeSurface(surf);
            surf = fitted;
        } else if (fitted) {
            SDL_FreeSurface(fitted);
        }
    }
    return toArgb(surf);
}

namespace {
// The value of an attribute of the root element, quotes left out; none when it is not there
// or not quoted.
std::optional<std::string_view> rootAttribute(std::string_view svg, std::string_view name) {
    const std::size_t open = svg.find("<svg");
    const std::size_t close = open == std::string_view::npos ? open : svg.find('>', open);
    if (close == std::string_view::npos) return std::nullopt;
    const std::string_view tag = svg.substr(open + 4, close - open - 4);
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    for (std::size_t at = tag.find(name); at != std::string_view::npos; at = tag.find(name, at + 1)) {
        if (at == 0 || !space(tag[at - 1])) continue; // a part of another name (stroke-width)
        std::size_t i = at + name.size();
        while (i < tag.size() && space(tag[i])) ++i;
        if (i >= tag.size() || tag[i] != '=') continue;
        ++i;
        while (i < tag.size() && space(tag[i])) ++i;
        if (i >= tag.size() || (tag[i] != '"' && tag[i] != '\'')) return std::nullopt;
        const std::size_t end = tag.find(tag[i], i + 1);
        if (end == std::string_view::npos) return std::nullopt;
        return tag.substr(i + 1, end - i - 1);
    }
    return std::nullopt;
}

std::string_view withoutPx(std::string_view value) {
    if (value.size() > 2 && value.substr(value.size() - 2) == "px") value.remove_suffix(2);
    return value;
}
} // namespace

std::optional<std::pair<int, int>> SdlImage::declaredSize(std::string_view svg) {
    auto whole = [&](std::string_view name) -> std::optional<int> {
        const auto attribute = rootAttribute(svg, name);
        if (!attribute) return std::nullopt;
        const std::string_view value = withoutPx(*attribute);
        if (value.empty() || value.size() > 5) return std::nullopt; // units, fractions, percentages
        int n = 0;
        for (char c : value) {
            if (c < '0' || c > '9') return std::nullopt;
            n = n * 10 + (c - '0');
        }
        return n > 0 ? std::optional<int>(n) : std::nullopt;
    };
    const auto w = whole("width"), h = whole("height");
    if (!w || !h) return std::nullopt;
    return std::make_pair(*w, *h);
}

std::optional<std::pair<double, double>> SdlImage::statedPixels(std::string_view svg) {
    auto pixels = [&](std::string_view name) -> std::optional<double> {
        const auto attribute = rootAttribute(svg, name);
        if (!attribute) return std::nullopt;
        const std::string_view value = withoutPx(*attribute);
        // Digits with at most one point: no exponent, sign or unit.
        double n = 0, scale = 0;
        bool digits = false;
        for (char c : value) {
            if (c == '.' && scale == 0) {
                scale = 1;
            } else if (c >= '0' && c <= '9') {
                digits = true;
                if (scale == 0) n = n * 10 + (c - '0');
                else n += (c - '0') * (scale /= 10);
                if (n > 1e9) return std::nullopt;
            } else {
                return std::nullopt;
            }
        }
        return digits && n > 0 ? std::optional<double>(n) : std::nullopt;
    };
    const auto w = pixels("width"), h = pixels("height");
    if (!w || !h) return std::nullopt;
    return std::make_pair(*w, *h);
}

void SdlImage::postRaster(int pw, int ph) const {
    pending = true;
    pendingW = pw;
    pendingH = ph;
    owner->rasteriser->post(this, svgData, pw, ph);
}

SdlRenderer::Rasteriser::~Rasteriser() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
    for (auto& d : done_)
        if (d.picture.surface) SDL_FreeSurface(d.picture.surface);
    for (auto& d : uploading_) {
        if (d.picture.surface) SDL_FreeSurface(d.picture.surface);
        destroy(d.texture);
    }
}

void SdlRenderer::Rasteriser::post(const SdlImage* image, std::shared_ptr<const std::string> svg, int w, int h) {
    if (!thread_.joinable() && PictureWorker::installed()) {
        const std::uint32_t job = PictureWorker::post(*svg, w, h);
        outside_.push_back({job, {image, std::move(svg), w, h}});
        return;
    }
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back({image, std::move(svg), w, h});
    }
    wake_.notify_one();
}

std::vector<SdlRenderer::Rasteriser::Done> SdlRenderer::Rasteriser::takeDone(SDL_Renderer* r, bool readable) {
    if (thread_.joinable()) {
        std::lock_guard lock(mutex_);
        return std::exchange(done_, {});
    }
    takeOutside();
    runSlice();
    for (auto& d : done_) uploading_.push_back(d);
    done_.clear();
    constexpr int UploadBytes = 1 << 20; // a frame's share of the uploads
    int budget = UploadBytes;
    std::vector<Done> ready;
    while (!uploading_.empty() && budget > 0) {
        Done& u = uploading_.front();
        SDL_Surface* s = u.picture.surface;
        if (!s || (!u.texture.texture && s->pitch * s->h <= budget)) { // nothing to upload, or all of it fits
            if (s) budget -= s->pitch * s->h;
            ready.push_back(u);
            uploading_.pop_front();
            continue;
        }
        if (!u.texture.texture) {
            SDL_Texture* t = SDL_CreateTexture(r, s->format->format,
                                               readable ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC, s->w, s->h);
            if (!t) { // not a format for a texture of its own: made from the surface at once
                ready.push_back(u);
                uploading_.pop_front();
                continue;
            }
            SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
            u.texture = {t, s->w, s->h, u.picture.opaqueTop, u.picture.opaqueBottom};
        }
        const int rows = std::min(s->h - u.rowsUp, std::max(1, budget / s->pitch));
        const SDL_Rect band{0, u.rowsUp, s->w, rows};
        SDL_UpdateTexture(u.texture.texture, &band, static_cast<const Uint8*>(s->pixels) + u.rowsUp * s->pitch,
                          s->pitch);
        u.rowsUp += rows;
        budget -= rows * s->pitch;
        if (u.rowsUp >= s->h) {
            SDL_FreeSurface(s);
            u.picture.surface = nullptr;
            ready.push_back(u);
            uploading_.pop_front();
        }
    }
    return ready;
}

void SdlRenderer::Rasteriser::takeOutside() {
    for (const PictureWorker::Result& r : PictureWorker::take()) {
        auto it = std::find_if(outside_.begin(), outside_.end(), [&r](const auto& o) { return o.first == r.job; });
        if (it == outside_.end()) { // asked by a renderer that is gone
            if (r.surface) SDL_FreeSurface(r.surface);
            continue;
        }
        Job job = std::move(it->second);
        outside_.erase(it);
        if (r.surface) done_.push_back({job.image, job.w, job.h, {r.surface, r.opaqueTop, r.opaqueBottom}});
        else jobs_.push_back(std::move(job)); // the worker could not: made here instead
    }
}

void SdlRenderer::Rasteriser::runSlice() {
    constexpr double SliceSeconds = 0.004;
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    const Uint64 start = SDL_GetPerformanceCounter();
    while (!jobs_.empty()) {
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        done_.push_back({job.image, job.w, job.h, SdlImage::rasterise(*job.svg, job.w, job.h)});
        if (static_cast<double>(SDL_GetPerformanceCounter() - start) / frequency >= SliceSeconds) break;
    }
}

void SdlRenderer::Rasteriser::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
        if (stop_) return;
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        lock.unlock();
        RasterPicture picture = SdlImage::rasterise(*job.svg, job.w, job.h);
        lock.lock();
        done_.push_back({job.image, job.w, job.h, picture});
    }
}

} // namespace engine
