#pragma once
#include "platform/core/Animatable.h"
#include "platform/core/Component.h"
#include "platform/core/Vec.h"
#include "platform/render/Renderer.h"
#include "platform/ui/UiSpace.h"

namespace engine::ui {

// Something a canvas draws in its object's rectangle: the base of Text and Image.
// raycastTarget decides whether the pointer can hit it; a graphic is hit wherever its
// rectangle is, whatever its alpha.
class Graphic : public Component, public Animatable {
public:
    Color color{1, 1, 1, 1};
    bool raycastTarget = true;

    // Multiplied into the colour when drawn: a button's pressed or disabled look, a
    // toggle's checkmark fading out. Never touches `color`, which tweens and clips own.
    Color stateTint{1, 1, 1, 1};

    Color drawColor() const {
        return {color.r * stateTint.r, color.g * stateTint.g, color.b * stateTint.b, color.a * stateTint.a};
    }
    RectF screenRect() const;

    virtual void draw(Renderer& renderer, const UiSpace& space) = 0;

    // "color.r", "color.g", "color.b", "color.a", "enabled"
    bool setAnimatedFloat(std::string_view property, float value) override;
};

} // namespace engine::ui
