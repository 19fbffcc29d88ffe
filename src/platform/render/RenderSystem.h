#pragma once
#include "platform/core/EngineSystem.h"
#include "platform/core/Vec.h"
#include "platform/render/Renderer.h"

#include <filesystem>
#include <functional>
#include <map>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Camera;
class ComponentRegistry;
class Engine;
class Image;
class ParticleSystem;
class SceneObject;
class SdlRenderer;
class SpriteGrid;
class SpriteRenderer;
class Window;

// Draws the world through the main camera, then the screen passes of the RenderContext,
// and takes the requested screenshots. In a window every frame is drawn and presented;
// headless only the frames with a screenshot request are drawn, so long runs stay fast.
class RenderSystem : public EngineSystem {
public:
    // Headless when `window` is null. The renderer is the window's (createForWindow) or a
    // software one of the engine's screen size (createHeadless).
    explicit RenderSystem(std::unique_ptr<SdlRenderer> renderer, Window* window = nullptr);
    ~RenderSystem() override;

    // Maps a sprite address to an image file; the app wires the asset catalog in here.
    // Without one (or when it knows nothing), an address that names an existing file is used
    // as it is.
    using SpriteResolver = std::function<std::optional<std::string>(std::string_view address)>;
    void setSpriteResolver(SpriteResolver resolver);

    // Writes the game screen of frame `frame` (frames count from 0) to `path`. Repeatable.
    void requestScreenshot(int frame, std::filesystem::path path);
    // Requested screenshots that could not be written (each logged as an error line).
    int failedScreenshots() const { return failedShots_; }

    // The decoded image of a sprite address (cached); null with one error line per address.
    std::shared_ptr<Image> sprite(std::string_view address);

    SdlRenderer& renderer() { return *renderer_; }
    bool headless() const { return window_ == nullptr; }
    // Headless, draw every frame anyway (benchmarks, frame captures).
    void setDrawEveryFrame(bool on) { drawEveryFrame_ = on; }
    // Whether the current frame is being drawn (set in render()).
    bool drawingThisFrame() const { return drawing_; }

    // Pixels per world unit and the world point at the screen centre of the last drawn frame.
    float pixelsPerUnit() const { return pixelsPerUnit_; }
    Vec2 cameraCenter() const { return cameraCenter_; }
    // World point -> game-screen pixel for the last drawn frame.
    Vec2 worldToScreen(Vec2 world) const;

    // World sprites left out of the last drawn frame because they lay wholly off screen (or
    // far from it, where they are not looked at).
    int culledSprites() const { return culled_; }
    // Sprites are kept filed by where they are in the world (SpriteGrid), so a frame looks
    // only at those near the camera. Set, every sprite of the scene is looked at each frame
    // instead: the same picture, the reference the filed way is held to.
    void setFullWalk(bool on) { fullWalk_ = on; }
    // Times the filed sprites were gathered afresh from the scene (objects or components
    // joined, the hierarchy order changed).
    int spriteIndexRebuilds() const { return indexRebuilds_; }

    void render(Engine& engine) override;
    void endFrame(Engine& engine) override;

private:
    void drawWorld(Engine& engine, Camera* camera);
    struct SpritePlacement {
        Image* image = nullptr;
        RectF dst;
        float rotation = 0;
        bool flipX = false, flipY = false;
    };
    // Where the sprite lands on screen this frame; false when it has no picture or lies
    // wholly outside the screen.
    bool placeSprite(SpriteRenderer& sprite, SpritePlacement& out);
    void drawParticles(ParticleSystem& system);
    // Adds the active object's sprites and particles, then its children's, in hierarchy order.
    void collect(SceneObject& object);
    // The same items, from the sprites filed near the camera.
    void collectNear(Engine& engine);
    // Files every sprite of the scene afresh, numbered in hierarchy order.
    void indexSprites(Engine& engine, float rowHeight);
    // Where the sprite reaches in world y, by the same measure placeSprite culls with; false
    // when it has no picture.
    bool spriteBounds(SpriteRenderer& sprite, float& bottom, float& top);
    Image* pictureOf(SpriteRenderer& sprite);
    void consider(SpriteRenderer& sprite, int seq);

    struct DrawItem {
        int order;
        int seq; // hierarchy order
        SpriteRenderer* sprite;
        ParticleSystem* particles;
        SpritePlacement place;
    };
    std::vector<DrawItem> items_;
    int culled_ = 0;
    bool fullWalk_ = false;
    std::shared_ptr<SpriteGrid> grid_;
    std::uint64_t indexedVersion_ = 0;
    std::uint64_t indexedGeneration_ = 0;
    int indexRebuilds_ = 0;
    std::vector<SpriteRenderer*> moved_; // kept between frames: a steady frame allocates nothing

    struct Shot {
        int frame;
        std::filesystem::path path;
    };
    std::unique_ptr<SdlRenderer> renderer_;
    Window* window_ = nullptr;
    SpriteResolver resolver_;
    std::vector<Shot> shots_;
    int failedShots_ = 0;
    std::map<std::string, std::shared_ptr<Image>, std::less<>> sprites_;
    // Bumped whenever sprites_ is emptied, so no sprite keeps a picture found before.
    std::uint64_t spritesGeneration_ = 1;
    bool drawing_ = false;
    bool drawEveryFrame_ = false;
    int lastFrame_ = -1;
    float pixelsPerUnit_ = 1;
    Vec2 cameraCenter_{};
    int screenW_ = 0, screenH_ = 0;
};

// Registers SpriteRenderer, Camera, CameraBrain, VirtualCamera and ParticleSystem with the templates.
void registerRenderComponents(ComponentRegistry& registry);

} // namespace engine
