/*
 * Passes changes of a sprite on to the grid that keeps it by its bounds. Transform moves arrive
 * through the watch and end in moved(), while a new picture goes through settingChanged(), which
 * also resets the lookup generation. Without a grid nothing is marked.
 */
#include "platform/render/SpriteRenderer.h"

#include "platform/core/SceneObject.h"
#include "platform/render/SpriteGrid.h"

namespace engine {

SpriteRenderer::~SpriteRenderer() {
    if (grid_) grid_->forget(*this);
    if (watching_) transform().removeWatch(watch_);
}

void SpriteRenderer::settingChanged() {
    drawnGeneration_ = 0;
    moved();
}

void SpriteRenderer::moved() {
    if (grid_) grid_->markDirty(*this);
}

bool SpriteRenderer::setAnimatedFloat(std::string_view property, float value) {
    if (property == "color.r") color.r = value;
    else if (property == "color.g") color.g = value;
    else if (property == "color.b") color.b = value;
    else if (property == "color.a") color.a = value;
    else if (property == "flipX") flipX = value >= 0.5f;
    else if (property == "flipY") flipY = value >= 0.5f;
    else return false;
    return true;
}

bool SpriteRenderer::setAnimatedString(std::string_view property, std::string_view value) {
    if (property != "sprite") return false;
    if (sprite.value_ != value) { // clips set it every frame; reuse the buffer
        sprite.value_.assign(value);
        // The text was written straight into value_, so the change has to be announced by hand; an
        // unchanged name keeps the picture already found.
        settingChanged();
    }
    return true;
}

Vec3 SpriteRenderer::renderPosition() const {
    Vec3 p = object().transform().position();
    for (const SceneObject* o = &object(); o; o = o->parent()) p += o->transform().renderOffset();
    return p;
}

} // namespace engine
