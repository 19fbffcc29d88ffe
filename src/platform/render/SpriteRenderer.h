#pragma once
#include "platform/core/Animatable.h"
#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/Vec.h"

#include <cstdint>
#include <string>

namespace engine {

class Image;

// Draws one sprite (a catalog address of kind "sprite", or a file path) at its object's
// transform plus the render offsets of the object and its ancestors. Negative scale flips.
class SpriteRenderer : public Component, public Animatable {
public:
    std::string sprite;
    Color color{1, 1, 1, 1};
    bool flipX = false;
    bool flipY = false;
    // Lower orders draw first; equal orders keep hierarchy order.
    int sortingOrder = 0;
    // Size in world units; (0, 0) means the image's natural size at pixelsPerUnit.
    Vec2 size{0, 0};
    float pixelsPerUnit = 100;

    // "sprite", "color.r/g/b/a", "flipX", "flipY".
    bool setAnimatedFloat(std::string_view property, float value) override;
    bool setAnimatedString(std::string_view property, std::string_view value) override;

    // Where the sprite is drawn: the transform's position plus every renderOffset from this
    // object up to its root.
    Vec3 renderPosition() const;

private:
    friend class RenderSystem;
    // The picture the renderer found for `sprite` (looked up again when either changes).
    std::string drawnSprite_;
    Image* drawnImage_ = nullptr;
    std::uint64_t drawnGeneration_ = 0;

public:
    static void describe(Fields<SpriteRenderer>& f) {
        f("sprite", &SpriteRenderer::sprite);
        f("color", &SpriteRenderer::color);
        f("flipX", &SpriteRenderer::flipX);
        f("flipY", &SpriteRenderer::flipY);
        f("sortingOrder", &SpriteRenderer::sortingOrder);
        f("size", &SpriteRenderer::size);
        f("pixelsPerUnit", &SpriteRenderer::pixelsPerUnit);
    }
};

} // namespace engine
