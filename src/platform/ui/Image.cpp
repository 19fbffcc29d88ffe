/*
 * Draws a sprite or a plain rectangle in the element's screen area. The picture is loaded lazily
 * while drawing and cached by address and renderer, so changing either leads to a new load on a
 * later draw.
 */
#include "platform/ui/Image.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/assets/AssetCatalog.h"
#include "platform/assets/AssetLoader.h"

namespace engine::ui {

void Image::setSprite(std::string address) {
    if (address == sprite) return;
    sprite = std::move(address);
    // Lets an address that failed before be tried again after switching away and back.
    failed_ = false;
}

const engine::Image* Image::picture(Renderer& renderer) {
    if (sprite.empty()) return nullptr;
    // Comparing the address here also catches a sprite field assigned directly, without setSprite.
    if (loaded_ && loadedAddress_ == sprite && loadedWith_ == &renderer) return loaded_.get();
    // Failure is remembered by address alone, so a new renderer does not cause another attempt.
    if (failed_ && loadedAddress_ == sprite) return nullptr;
    loaded_.reset();
    loadedAddress_ = sprite;
    loadedWith_ = &renderer;
    failed_ = true; // until it has worked; one error line per sprite, not one per frame
    auto* loader = engine().system<AssetLoader>();
    const CatalogEntry* entry = loader ? loader->catalog().find(sprite) : nullptr;
    if (!entry) {
        Log::error("Image on \"" + object().path() + "\": no sprite at address \"" + sprite + "\"");
        return nullptr;
    }
    loaded_ = renderer.loadImage(entry->file.string());
    if (!loaded_) {
        Log::error("Image on \"" + object().path() + "\": sprite \"" + sprite + "\" cannot be decoded");
        return nullptr;
    }
    failed_ = false;
    return loaded_.get();
}

RectF Image::fittedRect(const RectF& rect, float naturalWidth, float naturalHeight) const {
    if (!preserveAspect || naturalWidth <= 0 || naturalHeight <= 0 || rect.w <= 0 || rect.h <= 0) return rect;
    // The smaller ratio makes both sides fit: a 200 x 100 picture in a 300 x 300 rectangle gets s
    // = 1.5, becomes 300 x 150 and sits 75 below the top.
    float s = std::min(rect.w / naturalWidth, rect.h / naturalHeight);
    float w = naturalWidth * s, h = naturalHeight * s;
    return {rect.x + (rect.w - w) * 0.5f, rect.y + (rect.h - h) * 0.5f, w, h};
}

void Image::draw(Renderer& renderer, const UiSpace& space) {
    Color c = drawColor();
    // Returning this early also means a fully transparent image does not load its sprite.
    if (c.a <= 0) return;
    RectF rect = space.screenRect();
    if (sprite.empty()) {
        renderer.fillRect(rect, c);
        return;
    }
    const engine::Image* pic = picture(renderer);
    if (!pic) return;
    RectF dst = fittedRect(rect, static_cast<float>(pic->naturalWidth()), static_cast<float>(pic->naturalHeight()));
    // The root space has a negative y scale, so an upright picture has scale.y below zero and a
    // positive value means it is mirrored vertically.
    renderer.drawImage(*pic, dst, c, 0, space.scale.x < 0, space.scale.y > 0);
}

bool Image::setAnimatedString(std::string_view property, std::string_view value) {
    if (property != "sprite") return false;
    if (value != sprite) setSprite(std::string(value)); // clips set it every frame
    return true;
}

void Image::describe(Fields<Image>& f) {
    f("sprite", &Image::sprite);
    f("color", static_cast<decltype(Image::color) Image::*>(&Image::color));
    f("raycastTarget", static_cast<decltype(Image::raycastTarget) Image::*>(&Image::raycastTarget));
    f("preserveAspect", &Image::preserveAspect);
}

} // namespace engine::ui
