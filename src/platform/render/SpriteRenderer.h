#pragma once
#include "platform/core/Animatable.h"
#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/TransformWatch.h"
#include "platform/core/Vec.h"
#include "platform/core/WatchedField.h"

#include <cstdint>
#include <memory>
#include <string>

namespace engine {

class Image;
class SpriteGrid;

// Draws one sprite (a catalog address of kind "sprite", or a file path) at its object's
// transform plus the render offsets of the object and its ancestors. Negative scale flips.
class SpriteRenderer : public Component, public Animatable {
public:
    SpriteRenderer() = default;
    ~SpriteRenderer() override;

    WatchedField<std::string, SpriteRenderer> sprite{this, {}};
    Color color{1, 1, 1, 1};
    bool flipX = false;
    bool flipY = false;
    // Lower orders draw first; equal orders keep hierarchy order.
    int sortingOrder = 0;
    // Size in world units; (0, 0) means the image's natural size at pixelsPerUnit.
    WatchedField<Vec2, SpriteRenderer> size{this, {0, 0}};
    WatchedField<float, SpriteRenderer> pixelsPerUnit{this, 100};

    // "sprite", "color.r/g/b/a", "flipX", "flipY".
    bool setAnimatedFloat(std::string_view property, float value) override;
    bool setAnimatedString(std::string_view property, std::string_view value) override;

    // Where the sprite is drawn: the transform's position plus every renderOffset from this
    // object up to its root.
    Vec3 renderPosition() const;

private:
    friend class RenderSystem;
    friend class SpriteGrid;
    template <class, class>
    friend class WatchedField;
    // A drawing setting was assigned: the picture is looked up again and the bounds renewed.
    void settingChanged();
    void moved();

    struct Watch final : TransformWatch {
        explicit Watch(SpriteRenderer& s) : sprite(s) {}
        void transformMoved() override { sprite.moved(); }
        void drawnMoved() override { sprite.moved(); }
        SpriteRenderer& sprite;
    };

    // The picture the renderer found for `sprite` (looked up again when it or the cache changes).
    Image* drawnImage_ = nullptr;
    std::uint64_t drawnGeneration_ = 0;

    // Where the renderer keeps it by its bounds (see SpriteGrid).
    std::shared_ptr<SpriteGrid> grid_;
    Watch watch_{*this};
    bool watching_ = false;
    bool gridRowless_ = false;
    int gridFirstRow_ = 0, gridLastRow_ = -1;
    int gridDirtySlot_ = -1;
    std::uint32_t gridVisit_ = 0;
    int drawSeq_ = 0; // hierarchy order among everything drawn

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
