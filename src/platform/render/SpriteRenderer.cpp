#include "platform/render/SpriteRenderer.h"

#include "platform/core/SceneObject.h"

namespace engine {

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
    if (sprite != value) sprite.assign(value); // clips set it every frame; reuse the buffer
    return true;
}

Vec3 SpriteRenderer::renderPosition() const {
    Vec3 p = object().transform().position();
    for (const SceneObject* o = &object(); o; o = o->parent()) p += o->transform().renderOffset;
    return p;
}

} // namespace engine
