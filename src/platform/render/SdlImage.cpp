#include "platform/render/SdlImage.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine {

namespace {

constexpr int MaxImageSide = 4096;
constexpr std::size_t SizesPerImage = 6;
// A zooming camera asks for a new size every frame, and rasterising a backdrop again each time
// stalls those frames. While the size changes, a picture up to ReuseHeadroom larger is drawn
// scaled down, and new pictures get RasterHeadroom to grow into; a size asked for SettleDraws
// times in a row gets its exact picture, so a still screen stays crisp.
constexpr double ReuseHeadroom = 1.2;
constexpr double RasterHeadroom = 1.1;
constexpr int SettleDraws = 30;

} // namespace

SdlImage::~SdlImage() {
    if (owner && owner->renderer) {
        for (auto& s : sized) SDL_DestroyTexture(s.texture);
        if (bitmapTexture) SDL_DestroyTexture(bitmapTexture);
    }
    if (bitmap) SDL_FreeSurface(bitmap);
}

SDL_Texture* SdlImage::textureFor(SDL_Renderer* r, int pw, int ph) const {
    if (!svg) {
        if (!bitmapTexture) {
            bitmapTexture = SDL_CreateTextureFromSurface(r, bitmap);
            if (bitmapTexture) SDL_SetTextureBlendMode(bitmapTexture, SDL_BLENDMODE_BLEND);
        }
        return bitmapTexture;
    }
    pw = std::clamp(pw, 1, MaxImageSide);
    ph = std::clamp(ph, 1, MaxImageSide);
    ++clock;
    const bool changing = askedRuns > 0 && (pw != askedW || ph != askedH);
    if (changing) askedRuns = 0;
    askedW = pw;
    askedH = ph;
    ++askedRuns;
    Sized* close = nullptr;
    for (auto& s : sized) {
        if (s.w == pw && s.h == ph) {
            s.used = clock;
            return s.texture;
        }
        if (s.w >= pw && s.h >= ph && s.w <= pw * ReuseHeadroom && s.h <= ph * ReuseHeadroom &&
            (!close || s.w * s.h < close->w * close->h))
            close = &s;
    }
    if (askedRuns < SettleDraws) {
        if (close) {
            close->used = clock;
            return close->texture;
        }
        if (changing) {
            pw = std::min(MaxImageSide, static_cast<int>(std::ceil(pw * RasterHeadroom)));
            ph = std::min(MaxImageSide, static_cast<int>(std::ceil(ph * RasterHeadroom)));
        }
    }
    // In the background, what there is stands in until the new picture is made.
    if (owner->rasteriser && !sized.empty()) {
        if (!pending) {
            pending = true;
            postRaster(pw, ph);
        }
        const double wanted = static_cast<double>(pw) * ph;
        auto off = [&](const Sized& s) { return std::abs(std::log(static_cast<double>(s.w) * s.h / wanted)); };
        auto nearest = std::min_element(sized.begin(), sized.end(),
                                        [&](const Sized& a, const Sized& b) { return off(a) < off(b); });
        nearest->used = clock;
        return nearest->texture;
    }
    return adopt(r, pw, ph, rasterise(*svgData, pw, ph));
}

SDL_Texture* SdlImage::adopt(SDL_Renderer* r, int pw, int ph, SDL_Surface* surf) const {
    if (!surf) return nullptr;
    ++owner->rasterisations;
    SDL_Texture* tex = SDL_CreateTextureFromSurface(r, surf);
    SDL_FreeSurface(surf);
    if (!tex) return nullptr;
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    if (sized.size() >= SizesPerImage) {
        auto oldest = std::min_element(sized.begin(), sized.end(),
                                       [](const Sized& a, const Sized& b) { return a.used < b.used; });
        SDL_DestroyTexture(oldest->texture);
        sized.erase(oldest);
    }
    sized.push_back({pw, ph, tex, clock});
    return tex;
}

SDL_Surface* SdlImage::rasterise(const std::string& svgText, int pw, int ph) {
    SDL_RWops* rw = SDL_RWFromConstMem(svgText.data(), static_cast<int>(svgText.size()));
    SDL_Surface* surf = rw ? IMG_LoadSizedSVG_RW(rw, pw, ph) : nullptr;
    if (rw) SDL_RWclose(rw);
    return surf;
}

std::optional<std::pair<int, int>> SdlImage::declaredSize(std::string_view svg) {
    const std::size_t open = svg.find("<svg");
    const std::size_t close = open == std::string_view::npos ? open : svg.find('>', open);
    if (close == std::string_view::npos) return std::nullopt;
    const std::string_view tag = svg.substr(open + 4, close - open - 4);
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    auto attribute = [&](std::string_view name) -> std::optional<int> {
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
            std::string_view value = tag.substr(i + 1, end - i - 1);
            if (value.size() > 2 && value.substr(value.size() - 2) == "px") value.remove_suffix(2);
            if (value.empty() || value.size() > 5) return std::nullopt; // units, fractions, percentages
            int n = 0;
            for (char c : value) {
                if (c < '0' || c > '9') return std::nullopt;
                n = n * 10 + (c - '0');
            }
            return n > 0 ? std::optional<int>(n) : std::nullopt;
        }
        return std::nullopt;
    };
    const auto w = attribute("width"), h = attribute("height");
    if (!w || !h) return std::nullopt;
    return std::make_pair(*w, *h);
}

void SdlImage::postRaster(int pw, int ph) const { owner->rasteriser->post(this, svgData, pw, ph); }

SdlRenderer::Rasteriser::~Rasteriser() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
    for (auto& d : done_)
        if (d.surface) SDL_FreeSurface(d.surface);
}

void SdlRenderer::Rasteriser::post(const SdlImage* image, std::shared_ptr<const std::string> svg, int w, int h) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back({image, std::move(svg), w, h});
    }
    wake_.notify_one();
}

std::vector<SdlRenderer::Rasteriser::Done> SdlRenderer::Rasteriser::takeDone() {
    if (!thread_.joinable()) runSlice();
    std::lock_guard lock(mutex_);
    return std::exchange(done_, {});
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
        SDL_Surface* surface = SdlImage::rasterise(*job.svg, job.w, job.h);
        lock.lock();
        done_.push_back({job.image, job.w, job.h, surface});
    }
}

} // namespace engine
