#pragma once
#include "platform/render/PixelBlit.h"
#include "platform/render/Renderer.h"
#include "platform/render/RichText.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Window;
typedef struct _TTF_Font TTF_Font;

namespace engine {

struct PictureTexture;

// The Renderer on SDL: an accelerated (vsync) SDL_Renderer into a window, or the software
// renderer onto a memory surface when headless (no window, no display needed).
// Images are decoded once per file; SVGs are rasterised again for the pixel size they settle
// at, so sprites stay crisp at any camera size (a zoom in progress reuses a near size).
// Text goes through SDL_ttf.
class SdlRenderer : public Renderer {
public:
    // Software renderer onto a w x h surface; null with an error line when SDL refuses.
    static std::unique_ptr<SdlRenderer> createHeadless(int width, int height);
    // Renderer of a window: accelerated with vsync where available, software otherwise.
    static std::unique_ptr<SdlRenderer> createForWindow(SDL_Window* window, bool vsync = true);
    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    bool headless() const { return surface_ != nullptr; }

    // The game screen inside the output, in output pixels (the letterboxed viewport in a
    // window). Drawing coordinates are relative to it and width()/height() are its size.
    void setViewport(int x, int y, int w, int h);

    int width() const override { return viewW_; }
    int height() const override { return viewH_; }

    std::shared_ptr<Image> loadImage(const std::string& file) override;
    void clear(Color color) override;
    void fillRect(const RectF& rect, Color color) override;
    void drawImage(const Image& image, const RectF& dst, Color tint, float rotationDegrees = 0,
                   bool flipX = false, bool flipY = false) override;
    void drawText(std::string_view utf8, const RectF& box, const TextStyle& style) override;
    Vec2 measureText(std::string_view utf8, float fontSize, float wrapWidth) override;
    // The image will soon be drawn at w x h pixels: in a window its picture of that size is
    // made ahead in the background (nothing headless, where drawing makes it in place).
    void prepareImage(const Image& image, float w, float h);
    // Bytes of the picture textures held now (text not included).
    std::size_t pictureBytes() const;
    // While the game screen is covered (a curtain over a scene being built), a picture seen for
    // the first time is made in the background even where a window would make it in place: no
    // one sees it missing, and a new scene's first frame would make dozens at once.
    void setScreenCovered(bool covered);
    // Image files decoded so far (each once).
    std::size_t imagesLoaded() const { return images_.size(); }
    // Pictures asked for and not made yet (always 0 headless, where drawing makes them in place).
    int picturesInMaking() const;
    // Opens the font at `pixelSize` and makes the glyphs of `sample`, so that the first frame
    // to draw text at that size does not: a new size's set-up in the font library and each
    // glyph's first outline are what makes a text's first frame slow.
    void warmText(int pixelSize, std::string_view sample);
    // Whether the font is open at that size.
    bool hasFontSize(int pixelSize) const;

    // Writes the game screen of the current frame as a PNG; false with an error line.
    bool writePng(const std::filesystem::path& path);
    // Shows the frame (window mode; nothing headless).
    void present();

    // The headless target (null in a window), with every queued drawing applied.
    SDL_Surface* surface();
    SDL_Renderer* sdl() const { return renderer_; }

    // Path of the font used for every text.
    static constexpr const char* FontFile = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

    struct Owner; // shared with the images so they never outlive the textures' renderer
    class Rasteriser;

    // One SDL call of a frame, as issued: a texture copy (texture set) or a filled rectangle.
    struct DrawOp {
        SDL_Texture* texture = nullptr;
        float x = 0, y = 0, w = 0, h = 0;
        std::uint8_t r = 255, g = 255, b = 255, a = 255;
        float rotation = 0;
        int flip = 0;
    };
    // Copies and fills issued since the last clear().
    int drawCalls() const { return drawCalls_; }
    // SVG pictures rasterised so far (each is a costly decode).
    long long rasterisations() const;
    // A window makes new pictures on a thread of its own and draws the nearest one it has
    // meanwhile; headless drawing makes them in place, so every run draws the same.
    void rasteriseInBackground(bool on);
    // While set, every copy and fill is also appended here (benchmarks replay it raw).
    void setDrawLog(std::vector<DrawOp>* log) { drawLog_ = log; }
    // On the software renderer the wholly opaque rows of pictures drawn untinted are written
    // into the screen by the renderer itself, and mid-zoom their other rows blended (the same
    // pixels SDL writes, without its set-up per copy and its per-pixel stretch); off, SDL draws
    // them. On by default.
    void setDirectBlits(bool on) { directOn_ = on; }
    // Bands written that way so far: opaque ones copied at their own size, bands stretched.
    long long directCopies() const { return directCopies_; }
    long long directStretches() const { return directStretches_; }

private:
    SdlRenderer() = default;
    bool initLibraries();
    void noteSoftware();

    struct CachedText {
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
        std::uint64_t lastUsed = 0;
    };
    struct CachedLayout {
        std::vector<TextLine> lines;
        std::uint64_t lastUsed = 0;
    };
    // Text, pixel size, colour (RGBA), rich text, wrap width in pixels (0: none).
    using LayoutKey = std::tuple<std::string, int, std::uint32_t, bool, int>;

    TTF_Font* font(int pixelSize);
    std::vector<TextLine> layout(std::string_view utf8, int pixelSize, Color baseColor, bool richText,
                                 float wrapWidth);
    // The layout of a text drawn before is kept: laying it out measures every word.
    const std::vector<TextLine>& laidOut(std::string_view utf8, int pixelSize, Color baseColor, bool richText,
                                         float wrapWidth);
    int textWidth(TTF_Font* f, const std::string& s);
    CachedText* textTexture(std::string_view text, int pixelSize, Color color);
    void evictText();
    void adoptFinished();
    void keepPicturesInBudget();
    void drawScaled(const PictureTexture& pic, const RectF& dst, bool opaqueTint, bool plainTint, std::uint32_t tint);
    // The screen to write into directly, with every queued drawing applied; false where SDL
    // must draw (another renderer, another pixel layout, switched off).
    bool directTarget(PixelBlit::Target& target, SDL_Texture* texture, PixelBlit::Pixels& pixels);
    // Rows of the picture's rect `src` copied to (x, y) of the game screen / stretched over
    // `dst` (blended by their alpha, or opaque): false (nothing drawn) where SDL must draw them.
    bool copyDirect(const PictureTexture& pic, PixelBlit::Rect src, int x, int y);
    bool stretchDirect(const PictureTexture& pic, PixelBlit::Rect src, PixelBlit::Rect dst, bool blended,
                       std::uint32_t tint);

    SDL_Renderer* renderer_ = nullptr;
    SDL_Surface* surface_ = nullptr; // headless target
    SDL_Window* window_ = nullptr;
    int viewX_ = 0, viewY_ = 0, viewW_ = 0, viewH_ = 0;
    std::shared_ptr<Owner> owner_;
    std::map<std::string, std::shared_ptr<Image>> images_;
    TTF_Font* openFont(int pixelSize);
    std::map<int, TTF_Font*> fonts_;
    // Looked up by views of the text (std::less<>), so a frame that draws the same allocates nothing.
    std::map<std::tuple<std::string, int, std::uint32_t>, CachedText, std::less<>> texts_;
    std::map<LayoutKey, CachedLayout, std::less<>> layouts_;
    std::uint64_t frame_ = 0;
    long long rasterisationsAtTrim_ = 0;
    bool droppedSinceTrim_ = false;
    int drawCalls_ = 0;
    std::vector<DrawOp>* drawLog_ = nullptr;
    bool fontFailed_ = false;
    // The font file's bytes when it is small enough to keep (see openFont); outlives the fonts.
    std::string fontBytes_;
    bool fontRead_ = false;
    std::unique_ptr<Rasteriser> rasteriser_;
    bool software_ = false; // SDL's software renderer (headless always)
    bool directOn_ = true;
    long long directCopies_ = 0, directStretches_ = 0;
    PixelBlit blit_;
};

} // namespace engine
