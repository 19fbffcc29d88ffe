#include "platform/render/RenderSystem.h"

#include "platform/assets/AssetLoader.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/CameraBrain.h"
#include "platform/render/RenderContext.h"
#include "platform/render/SdlRenderer.h"
#include "platform/render/SpriteGrid.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/VirtualCamera.h"
#include "platform/render/Window.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// Rows of the sprite grid: this many to the camera's view height when the grid is made.
constexpr float RowsPerView = 8;
} // namespace

RenderSystem::RenderSystem(std::unique_ptr<SdlRenderer> renderer, Window* window)
    : renderer_(std::move(renderer)), window_(window) {}

RenderSystem::~RenderSystem() {
    for (const auto& s : shots_)
        Log::error("screenshot of frame " + std::to_string(s.frame) + " (" + s.path.string() +
                   ") was not taken: the run ended at frame " + std::to_string(lastFrame_));
}

void RenderSystem::setSpriteResolver(SpriteResolver resolver) {
    resolver_ = std::move(resolver);
    sprites_.clear();
    ++spritesGeneration_;
}

void RenderSystem::requestScreenshot(int frame, std::filesystem::path path) {
    if (frame < 0) {
        Log::error("screenshot frame must be 0 or more, got " + std::to_string(frame));
        return;
    }
    shots_.push_back({frame, std::move(path)});
}

std::shared_ptr<Image> RenderSystem::sprite(std::string_view address) {
    if (address.empty()) return nullptr;
    if (auto it = sprites_.find(address); it != sprites_.end()) return it->second;
    std::optional<std::string> file;
    if (resolver_) file = resolver_(address);
    if (!file && Engine::exists())
        if (auto* loader = Engine::current().system<AssetLoader>())
            if (const CatalogEntry* e = loader->catalog().find(address)) file = e->file.string();
    if (!file) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(std::filesystem::path(address), ec)) file = std::string(address);
    }
    std::shared_ptr<Image> img;
    if (!file) Log::error("sprite \"" + std::string(address) + "\" is not in the catalog");
    else img = renderer_->loadImage(*file);
    // failures are remembered too, so a missing sprite costs one error line, not one per frame
    sprites_.emplace(std::string(address), img);
    return img;
}

Vec2 RenderSystem::worldToScreen(Vec2 world) const {
    return {screenW_ * 0.5f + (world.x - cameraCenter_.x) * pixelsPerUnit_,
            screenH_ * 0.5f - (world.y - cameraCenter_.y) * pixelsPerUnit_};
}

void RenderSystem::render(Engine& engine) {
    lastFrame_ = engine.frameCount();
    auto* context = engine.system<RenderContext>();
    drawing_ = !headless() || drawEveryFrame_ || std::any_of(shots_.begin(), shots_.end(),
                                          [&](const Shot& s) { return s.frame == engine.frameCount(); });
    if (!drawing_) {
        if (context) context->renderer = nullptr;
        return;
    }
    if (window_) {
        Viewport vp = window_->viewport();
        if (vp.w > 0 && vp.h > 0) {
            renderer_->setViewport(vp.x, vp.y, vp.w, vp.h);
            if (engine.screenWidth() != vp.w || engine.screenHeight() != vp.h) engine.setScreenSize(vp.w, vp.h);
        }
    }
    screenW_ = renderer_->width();
    screenH_ = renderer_->height();

    // The first enabled camera of an active object, in hierarchy order.
    Camera* camera = nullptr;
    auto findCamera = [&camera](auto& self, SceneObject& o) -> void {
        if (camera || !o.activeInHierarchy()) return;
        if (auto* c = o.getComponent<Camera>(); c && c->enabled()) {
            camera = c;
            return;
        }
        for (const auto& child : o.children()) self(self, *child);
    };
    for (const auto& root : engine.rootObjects()) findCamera(findCamera, *root);
    renderer_->clear(camera ? camera->backgroundColor : Color{0, 0, 0, 1});
    if (camera) drawWorld(engine, camera);

    if (context) {
        context->renderer = renderer_.get();
        for (ScreenPass* pass : context->orderedPasses()) pass->drawScreen(*renderer_);
    }
}

void RenderSystem::drawWorld(Engine& engine, Camera* camera) {
    if (camera->orthographicSize <= 0 || screenH_ <= 0) return;
    pixelsPerUnit_ = screenH_ / (2 * camera->orthographicSize);
    cameraCenter_ = camera->transform().position().xy();

    // The buffer is kept between frames so a steady frame allocates nothing.
    items_.clear();
    culled_ = 0;
    if (fullWalk_) {
        for (const auto& root : engine.rootObjects()) collect(*root);
    } else {
        if (!grid_ || engine.hierarchyVersion() != indexedVersion_ || spritesGeneration_ != indexedGeneration_)
            indexSprites(engine, 2 * camera->orthographicSize / RowsPerView);
        collectNear(engine);
    }
    // equal orders keep hierarchy order (a plain sort on both keys: stable_sort would allocate)
    std::sort(items_.begin(), items_.end(), [](const DrawItem& a, const DrawItem& b) {
        return a.order != b.order ? a.order < b.order : a.seq < b.seq;
    });

    for (const auto& item : items_) {
        if (item.particles) drawParticles(*item.particles);
        else renderer_->drawImage(*item.place.image, item.place.dst, item.sprite->color, item.place.rotation,
                                  item.place.flipX, item.place.flipY);
    }
}

void RenderSystem::collect(SceneObject& o) {
    // an inactive object's whole subtree is inactive
    if (!o.activeInHierarchy()) return;
    for (const auto& owned : o.components()) {
        Component* c = owned.get();
        if (c->destroyRequested() || !c->enabled()) continue;
        if (auto* s = dynamic_cast<SpriteRenderer*>(c)) {
            consider(*s, static_cast<int>(items_.size()));
        } else if (auto* p = dynamic_cast<ParticleSystem*>(c)) {
            if (p->particleCount() > 0) items_.push_back({p->sortingOrder, static_cast<int>(items_.size()), nullptr, p, {}});
        }
    }
    for (const auto& child : o.children()) collect(*child);
}

void RenderSystem::consider(SpriteRenderer& s, int seq) {
    if (s.sprite->empty() || s.color.a <= 0) return;
    // Cost follows what is on screen, not how tall the level is.
    SpritePlacement place;
    if (!placeSprite(s, place)) {
        ++culled_;
        return;
    }
    items_.push_back({s.sortingOrder, seq, &s, nullptr, place});
}

void RenderSystem::indexSprites(Engine& engine, float rowHeight) {
    ++indexRebuilds_;
    indexedVersion_ = engine.hierarchyVersion();
    indexedGeneration_ = spritesGeneration_;
    // A new grid: the old one goes with the last sprite that leaves it.
    grid_ = std::make_shared<SpriteGrid>(rowHeight);
    int seq = 0;
    auto walk = [&](auto& self, SceneObject& o) -> void {
        for (const auto& owned : o.components()) {
            if (auto* s = dynamic_cast<SpriteRenderer*>(owned.get())) {
                s->grid_ = grid_;
                s->gridRowless_ = false;
                s->gridFirstRow_ = 0;
                s->gridLastRow_ = -1;
                s->gridDirtySlot_ = -1;
                s->gridVisit_ = 0; // the new grid counts its visits from the start
                s->drawSeq_ = seq++;
                if (!s->watching_) {
                    s->transform().addWatch(s->watch_);
                    s->watching_ = true;
                }
                ++grid_->sprites;
                grid_->markDirty(*s);
            } else if (auto* p = dynamic_cast<ParticleSystem*>(owned.get())) {
                p->grid_ = grid_;
                p->drawSeq_ = seq++;
                grid_->add(*p);
            }
        }
        for (const auto& child : o.children()) self(self, *child);
    };
    for (const auto& root : engine.rootObjects()) walk(walk, *root);
}

namespace {
// The sprite's size in world units: its own, or its picture's at its pixels per unit.
Vec2 spriteWorldSize(SpriteRenderer& s, const Image& img) {
    Vec2 size = s.size;
    if (size.x <= 0 || size.y <= 0) {
        float ppu = s.pixelsPerUnit > 0 ? s.pixelsPerUnit : 100;
        size = {img.naturalWidth() / ppu, img.naturalHeight() / ppu};
    }
    return size;
}
} // namespace

bool RenderSystem::spriteBounds(SpriteRenderer& s, float& bottom, float& top) {
    Image* img = pictureOf(s);
    if (!img) return false;
    // placeSprite's measure in world units: the circle through the corners
    const Vec2 size = spriteWorldSize(s, *img);
    const Vec3 scale = s.transform().lossyScale();
    const float w = size.x * std::fabs(scale.x), h = size.y * std::fabs(scale.y);
    const float reach = std::sqrt(w * w + h * h) * 0.5f;
    const float y = s.renderPosition().y;
    bottom = y - reach;
    top = y + reach;
    return true;
}

void RenderSystem::collectNear(Engine&) {
    grid_->takeDirty(moved_);
    for (SpriteRenderer* s : moved_) {
        float bottom = 0, top = 0;
        if (spriteBounds(*s, bottom, top)) grid_->file(*s, bottom, top);
        else grid_->unfile(*s);
    }
    moved_.clear();
    // What placeSprite may draw or make ahead: the screen, and in a window a screen beyond
    // each edge; a row more each way covers the rounding between world units and pixels.
    const float half = (headless() ? 0.5f : 1.5f) * screenH_ / pixelsPerUnit_ + grid_->rowHeight();
    int seen = 0;
    grid_->forEachNear(cameraCenter_.y - half, cameraCenter_.y + half, [&](SpriteRenderer& s) {
        ++seen;
        if (s.object().activeInHierarchy() && !s.destroyRequested() && s.enabled()) consider(s, s.drawSeq_);
    });
    culled_ += grid_->sprites - seen;
    for (ParticleSystem* p : grid_->particles())
        if (p->object().activeInHierarchy() && !p->destroyRequested() && p->enabled() && p->particleCount() > 0)
            items_.push_back({p->sortingOrder, p->drawSeq_, nullptr, p, {}});
}

Image* RenderSystem::pictureOf(SpriteRenderer& s) {
    // The picture found for this address last time, unless the address or the cache changed
    // (the cache keeps it alive).
    if (s.drawnGeneration_ != spritesGeneration_) {
        s.drawnImage_ = sprite(s.sprite.get()).get();
        s.drawnGeneration_ = spritesGeneration_;
    }
    return s.drawnImage_;
}

bool RenderSystem::placeSprite(SpriteRenderer& s, SpritePlacement& out) {
    Image* img = pictureOf(s);
    if (!img) return false;
    Vec2 size = spriteWorldSize(s, *img);
    const Transform& t = s.transform();
    Vec3 scale = t.lossyScale();
    float w = size.x * std::fabs(scale.x) * pixelsPerUnit_;
    float h = size.y * std::fabs(scale.y) * pixelsPerUnit_;
    if (w < 0.01f || h < 0.01f) return false;
    Vec2 c = worldToScreen(s.renderPosition().xy());
    // a rotated rectangle stays within the circle through its corners
    float reach = std::sqrt(w * w + h * h) * 0.5f;
    if (c.x + reach < 0 || c.y + reach < 0 || c.x - reach > screenW_ || c.y - reach > screenH_) {
        // Within a screen of the edges it may come into view soon: a window makes its picture
        // ahead, in the background, rather than stall the frame it first shows in.
        if (!headless() && c.x + reach > -screenW_ && c.y + reach > -screenH_ && c.x - reach < 2.0f * screenW_ &&
            c.y - reach < 2.0f * screenH_)
            renderer_->prepareImage(*img, w, h);
        return false;
    }
    out.image = img;
    out.dst = {c.x - w * 0.5f, c.y - h * 0.5f, w, h};
    // world rotation is counter-clockwise with y up; the screen's is clockwise with y down
    out.rotation = -t.rotation();
    out.flipX = s.flipX != (scale.x < 0);
    out.flipY = s.flipY != (scale.y < 0);
    return true;
}

void RenderSystem::drawParticles(ParticleSystem& system) {
    // particles without a sprite are flat squares of their colour
    auto img = system.sprite.empty() ? nullptr : sprite(system.sprite);
    if (!system.sprite.empty() && !img) return;
    for (const auto& p : system.particles()) {
        float side = p.size * pixelsPerUnit_;
        if (side < 0.01f || p.color.a <= 0) continue;
        Vec2 c = worldToScreen(p.position.xy());
        RectF dst{c.x - side * 0.5f, c.y - side * 0.5f, side, side};
        if (img) renderer_->drawImage(*img, dst, p.color, p.rotation);
        else renderer_->fillRect(dst, p.color);
    }
}

void RenderSystem::endFrame(Engine& engine) {
    if (!drawing_) return;
    const int frame = engine.frameCount();
    for (auto it = shots_.begin(); it != shots_.end();) {
        if (it->frame == frame) {
            if (!renderer_->writePng(it->path)) ++failedShots_;
            it = shots_.erase(it);
        } else {
            ++it;
        }
    }
    renderer_->present();
}

void registerRenderComponents(ComponentRegistry& registry) {
    registry.add<SpriteRenderer>("SpriteRenderer");
    registry.add<Camera>("Camera");
    registry.add<CameraBrain>("CameraBrain");
    registry.add<VirtualCamera>("VirtualCamera");
    registerParticleComponents(registry);
}

} // namespace engine
