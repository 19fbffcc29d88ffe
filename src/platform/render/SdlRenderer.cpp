#include "platform/render/SdlRenderer.h"

#include "platform/core/Log.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>
#include <utility>
#include <sstream>

namespace engine {

struct SdlRenderer::Owner {
    SDL_Renderer* renderer = nullptr;
    long long rasterisations = 0;
    Rasteriser* rasteriser = nullptr; // set while pictures are made in the background
};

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
constexpr std::size_t TextCacheSoftLimit = 384;

Uint8 toByte(float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

std::uint32_t packRgb(Color c) { return (toByte(c.r) << 16) | (toByte(c.g) << 8) | toByte(c.b); }

bool endsWithNoCase(const std::string& s, std::string_view suffix) {
    if (s.size() < suffix.size()) return false;
    for (std::size_t i = 0; i < suffix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[s.size() - suffix.size() + i])) != suffix[i]) return false;
    return true;
}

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

    ~SdlImage() override {
        if (owner && owner->renderer) {
            for (auto& s : sized) SDL_DestroyTexture(s.texture);
            if (bitmapTexture) SDL_DestroyTexture(bitmapTexture);
        }
        if (bitmap) SDL_FreeSurface(bitmap);
    }
    int naturalWidth() const override { return w; }
    int naturalHeight() const override { return h; }

    SDL_Texture* textureFor(SDL_Renderer* r, int pw, int ph) const {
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

    // Makes a texture of a rasterised picture (taking the surface) and keeps it among the sizes.
    SDL_Texture* adopt(SDL_Renderer* r, int pw, int ph, SDL_Surface* surf) const {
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

    static SDL_Surface* rasterise(const std::string& svgText, int pw, int ph) {
        SDL_RWops* rw = SDL_RWFromConstMem(svgText.data(), static_cast<int>(svgText.size()));
        SDL_Surface* surf = rw ? IMG_LoadSizedSVG_RW(rw, pw, ph) : nullptr;
        if (rw) SDL_RWclose(rw);
        return surf;
    }

private:
    void postRaster(int pw, int ph) const;
};

} // namespace

// Rasterises SVG pictures on a thread of its own, so a window never waits for a big one:
// a frame posts the size it wants and draws the nearest picture it has until it is made.
class SdlRenderer::Rasteriser {
public:
    struct Done {
        const SdlImage* image;
        int w, h;
        SDL_Surface* surface; // null when the picture could not be made
    };

    Rasteriser() : thread_([this] { run(); }) {}
    ~Rasteriser() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_one();
        thread_.join();
        for (auto& d : done_)
            if (d.surface) SDL_FreeSurface(d.surface);
    }
    Rasteriser(const Rasteriser&) = delete;
    Rasteriser& operator=(const Rasteriser&) = delete;

    void post(const SdlImage* image, std::shared_ptr<const std::string> svg, int w, int h) {
        {
            std::lock_guard lock(mutex_);
            jobs_.push_back({image, std::move(svg), w, h});
        }
        wake_.notify_one();
    }
    std::vector<Done> takeDone() {
        std::lock_guard lock(mutex_);
        return std::exchange(done_, {});
    }

private:
    struct Job {
        const SdlImage* image;
        std::shared_ptr<const std::string> svg;
        int w, h;
    };
    void run() {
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

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    std::vector<Done> done_;
    bool stop_ = false;
    std::thread thread_; // last: starts once the rest is ready
};

namespace {

void SdlImage::postRaster(int pw, int ph) const { owner->rasteriser->post(this, svgData, pw, ph); }

// Decodes one UTF-8 code point at s[i], advancing i; malformed bytes read as U+FFFD.
char32_t nextCodePoint(std::string_view s, std::size_t& i) {
    auto b = static_cast<unsigned char>(s[i]);
    int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + len > s.size()) {
        ++i;
        return 0xFFFD;
    }
    char32_t cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    for (int k = 1; k < len; ++k) {
        auto c = static_cast<unsigned char>(s[i + k]);
        if ((c & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (c & 0x3F);
    }
    i += len;
    return cp;
}

// Scripts written without spaces: a line may break between any two of their characters.
bool breaksAnywhere(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3FFFF);
}

struct Token {
    enum Kind { Word, Space, Break } kind;
    std::string text;
    Color color;
};

bool parseHexColor(std::string_view hex, Color base, Color& out) {
    if (hex.size() != 6 && hex.size() != 8) return false;
    unsigned v[4] = {0, 0, 0, 255};
    for (std::size_t k = 0; k < hex.size() / 2; ++k) {
        unsigned byte = 0;
        for (int d = 0; d < 2; ++d) {
            char c = hex[k * 2 + d];
            int n = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10
                  : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
            if (n < 0) return false;
            byte = byte * 16 + n;
        }
        v[k] = byte;
    }
    out = {v[0] / 255.0f, v[1] / 255.0f, v[2] / 255.0f, hex.size() == 8 ? v[3] / 255.0f : base.a};
    return true;
}

// Splits text into words, spaces, line breaks and single characters of space-less scripts,
// each with the colour its <color> spans give it.
std::vector<Token> tokenize(std::string_view s, Color base, bool rich) {
    std::vector<Token> out;
    std::vector<Color> stack{base};
    auto push = [&](Token::Kind kind, std::string_view text) {
        Color c = stack.back();
        if (kind == Token::Word && !out.empty() && out.back().kind == Token::Word && out.back().color == c &&
            !out.back().text.empty()) {
            // continue the current word unless its last character breaks anywhere
            std::size_t j = 0;
            std::string_view last = out.back().text;
            char32_t lastCp = 0;
            while (j < last.size()) lastCp = nextCodePoint(last, j);
            if (!breaksAnywhere(lastCp)) {
                out.back().text += text;
                return;
            }
        }
        out.push_back({kind, std::string(text), c});
    };
    std::size_t i = 0;
    while (i < s.size()) {
        if (rich && s[i] == '<') {
            if (s.substr(i, 8) == "</color>") {
                if (stack.size() > 1) stack.pop_back();
                i += 8;
                continue;
            }
            if (s.substr(i, 8) == "<color=#") {
                auto close = s.find('>', i);
                Color c;
                if (close != std::string_view::npos && parseHexColor(s.substr(i + 8, close - i - 8), base, c)) {
                    stack.push_back(c);
                    i = close + 1;
                    continue;
                }
            }
        }
        std::size_t start = i;
        char32_t cp = nextCodePoint(s, i);
        std::string_view piece = s.substr(start, i - start);
        if (cp == '\n') {
            out.push_back({Token::Break, {}, stack.back()});
        } else if (cp == ' ' || cp == '\t') {
            out.push_back({Token::Space, " ", stack.back()});
        } else if (breaksAnywhere(cp)) {
            out.push_back({Token::Word, std::string(piece), stack.back()});
        } else {
            push(Token::Word, piece);
        }
    }
    return out;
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
    SDL_SetRenderDrawBlendMode(r->renderer_, SDL_BLENDMODE_BLEND);
    r->setViewport(0, 0, width, height);
    return r;
}

std::unique_ptr<SdlRenderer> SdlRenderer::createForWindow(SDL_Window* window, bool vsync) {
    std::unique_ptr<SdlRenderer> r(new SdlRenderer());
    r->window_ = window;
    Uint32 flags = SDL_RENDERER_ACCELERATED | (vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    r->renderer_ = SDL_CreateRenderer(window, -1, flags);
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

void SdlRenderer::setViewport(int x, int y, int w, int h) {
    viewX_ = x;
    viewY_ = y;
    viewW_ = std::max(w, 0);
    viewH_ = std::max(h, 0);
    SDL_Rect vp{x, y, viewW_, viewH_};
    SDL_RenderSetViewport(renderer_, &vp);
    SDL_Rect clip{0, 0, viewW_, viewH_};
    SDL_RenderSetClipRect(renderer_, &clip);
}

// ---------------------------------------------------------------- images

std::shared_ptr<Image> SdlRenderer::loadImage(const std::string& file) {
    if (auto it = images_.find(file); it != images_.end()) return it->second;
    auto img = std::make_shared<SdlImage>();
    img->owner = owner_;
    img->file = file;
    if (endsWithNoCase(file, ".svg")) {
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            Log::error("renderer: cannot open image " + file);
            return nullptr;
        }
        img->svgData = std::make_shared<const std::string>(std::istreambuf_iterator<char>(in),
                                                           std::istreambuf_iterator<char>());
        SDL_RWops* rw = SDL_RWFromConstMem(img->svgData->data(), static_cast<int>(img->svgData->size()));
        SDL_Surface* natural = rw ? IMG_LoadSVG_RW(rw) : nullptr;
        if (rw) SDL_RWclose(rw);
        if (!natural || natural->w <= 0 || natural->h <= 0) {
            Log::error("renderer: cannot decode SVG " + file + ": " + (natural ? "no picture" : IMG_GetError()));
            if (natural) SDL_FreeSurface(natural);
            return nullptr;
        }
        img->svg = true;
        img->w = natural->w;
        img->h = natural->h;
        SDL_FreeSurface(natural);
    } else {
        SDL_Surface* surf = IMG_Load(file.c_str());
        if (!surf) {
            Log::error("renderer: cannot decode image " + file + ": " + IMG_GetError());
            return nullptr;
        }
        img->bitmap = surf;
        img->w = surf->w;
        img->h = surf->h;
    }
    images_[file] = img;
    return img;
}

long long SdlRenderer::rasterisations() const { return owner_->rasterisations; }

void SdlRenderer::rasteriseInBackground(bool on) {
    if (on == (rasteriser_ != nullptr)) return;
    if (on) {
        rasteriser_ = std::make_unique<Rasteriser>();
    } else {
        adoptFinished();
        rasteriser_.reset(); // waits for the picture in the making; the rest are dropped
        for (auto& [file, image] : images_) static_cast<SdlImage&>(*image).pending = false;
    }
    owner_->rasteriser = rasteriser_.get();
}

void SdlRenderer::adoptFinished() {
    if (!rasteriser_) return;
    for (auto& d : rasteriser_->takeDone()) {
        d.image->pending = false;
        d.image->adopt(renderer_, d.w, d.h, d.surface);
    }
}

void SdlRenderer::clear(Color color) {
    ++frame_;
    drawCalls_ = 0;
    adoptFinished();
    evictText();
    if (!headless()) {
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
    SDL_SetRenderDrawColor(renderer_, toByte(color.r), toByte(color.g), toByte(color.b), toByte(color.a));
    SDL_FRect r{rect.x, rect.y, rect.w, rect.h};
    SDL_RenderFillRectF(renderer_, &r);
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
    SDL_Texture* tex = img->textureFor(renderer_, static_cast<int>(std::lround(d.w)),
                                       static_cast<int>(std::lround(d.h)));
    if (!tex) return;
    SDL_SetTextureColorMod(tex, toByte(tint.r), toByte(tint.g), toByte(tint.b));
    SDL_SetTextureAlphaMod(tex, toByte(tint.a));
    SDL_FRect r{d.x, d.y, d.w, d.h};
    int flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
    if (rotationDegrees == 0 && flip == 0)
        SDL_RenderCopyF(renderer_, tex, nullptr, &r);
    else
        SDL_RenderCopyExF(renderer_, tex, nullptr, &r, rotationDegrees, nullptr, static_cast<SDL_RendererFlip>(flip));
    ++drawCalls_;
    if (drawLog_)
        drawLog_->push_back({tex, r.x, r.y, r.w, r.h, toByte(tint.r), toByte(tint.g), toByte(tint.b), toByte(tint.a),
                             rotationDegrees, flip});
}

// ---------------------------------------------------------------- text

TTF_Font* SdlRenderer::font(int pixelSize) {
    pixelSize = std::clamp(pixelSize, 1, 1000);
    if (auto it = fonts_.find(pixelSize); it != fonts_.end()) return it->second;
    if (fontFailed_) return nullptr;
    TTF_Font* f = TTF_OpenFont(FontFile, pixelSize);
    if (!f) {
        Log::error(std::string("renderer: cannot open the font ") + FontFile + ": " + TTF_GetError());
        fontFailed_ = true;
        return nullptr;
    }
    fonts_[pixelSize] = f;
    return f;
}

int SdlRenderer::textWidth(TTF_Font* f, const std::string& s) {
    int w = 0, h = 0;
    if (s.empty() || TTF_SizeUTF8(f, s.c_str(), &w, &h) != 0) return 0;
    return w;
}

std::vector<SdlRenderer::TextLine> SdlRenderer::layout(std::string_view utf8, int pixelSize, Color baseColor,
                                                       bool richText, float wrapWidth) {
    std::vector<TextLine> lines(1);
    TTF_Font* f = font(pixelSize);
    if (!f) return {};
    auto tokens = tokenize(utf8, baseColor, richText);
    const int limit = wrapWidth > 0 ? static_cast<int>(std::floor(wrapWidth + 0.5f)) : 0;

    auto append = [&](const std::string& text, Color c, int w) {
        auto& line = lines.back();
        if (!line.runs.empty() && line.runs.back().color == c) line.runs.back().text += text;
        else line.runs.push_back({text, c});
        line.width += w;
    };
    auto trimTrailingSpace = [&] {
        auto& line = lines.back();
        while (!line.runs.empty() && !line.runs.back().text.empty() && line.runs.back().text.back() == ' ') {
            line.runs.back().text.pop_back();
            line.width -= textWidth(f, " ");
            if (line.runs.back().text.empty()) line.runs.pop_back();
        }
    };
    auto newLine = [&] {
        trimTrailingSpace();
        lines.emplace_back();
    };

    for (const auto& t : tokens) {
        if (t.kind == Token::Break) {
            newLine();
            continue;
        }
        int w = textWidth(f, t.text);
        if (t.kind == Token::Space) {
            if (limit > 0 && lines.back().runs.empty()) continue; // no leading space on a wrapped line
            append(t.text, t.color, w);
            continue;
        }
        if (limit > 0 && lines.back().width + w > limit && !lines.back().runs.empty()) newLine();
        if (limit > 0 && w > limit) {
            // a word wider than the box: break it between characters
            std::size_t i = 0;
            std::string piece;
            while (i < t.text.size()) {
                std::size_t start = i;
                nextCodePoint(t.text, i);
                std::string next = piece + t.text.substr(start, i - start);
                if (!piece.empty() && lines.back().width + textWidth(f, next) > limit) {
                    append(piece, t.color, textWidth(f, piece));
                    newLine();
                    piece = t.text.substr(start, i - start);
                } else {
                    piece = std::move(next);
                }
            }
            if (!piece.empty()) append(piece, t.color, textWidth(f, piece));
            continue;
        }
        append(t.text, t.color, w);
    }
    trimTrailingSpace();
    // widths of whole runs (kerning across token joins)
    for (auto& line : lines) {
        line.width = 0;
        for (auto& run : line.runs) line.width += textWidth(f, run.text);
    }
    return lines;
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

const std::vector<SdlRenderer::TextLine>& SdlRenderer::laidOut(std::string_view utf8, int pixelSize, Color baseColor,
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
    std::error_code ec;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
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
    bool ok = IMG_SavePNG(shot, path.string().c_str()) == 0;
    if (!ok) Log::error("renderer: cannot write screenshot " + path.string() + ": " + IMG_GetError());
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
