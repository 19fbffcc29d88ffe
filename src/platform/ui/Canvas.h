#pragma once
#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/render/RenderContext.h"
#include "platform/ui/UiSpace.h"

#include <functional>

namespace engine::ui {

class Graphic;

// Root of a screen-space UI tree, drawn over the world. Layout is in design units of a
// portrait 1080 x 2400 reference; one uniform scale factor maps them to the screen:
// min(screenWidth / 1080, screenHeight / 2400), so the whole design area is always visible
// and the canvas grows along the longer side, where stretched and edge-anchored elements
// follow the real screen edges. A canvas below another canvas is drawn and laid out as
// part of the outer one. Higher sortingOrder draws later (over) and is hit first.
class Canvas : public Component, public ScreenPass {
public:
    Vec2 referenceResolution{1080, 2400};
    int sortingOrder = 0;

    // Design units to screen pixels for the engine's current screen size.
    float scaleFactor() const;
    static float scaleFactorFor(Vec2 reference, float screenWidth, float screenHeight);
    // The whole screen, as the canvas lays out its children.
    UiSpace rootSpace() const;
    // False for a canvas nested in another (that one draws it).
    bool isRootCanvas() const;

    // Every graphic that would be drawn, in drawing order, with its space.
    void forEachDrawn(const std::function<void(Graphic&, const UiSpace&)>& visit) const;

    ~Canvas() override { unregister(); }

    int screenOrder() const override { return sortingOrder; }
    void drawScreen(Renderer& renderer) override;

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    static void describe(Fields<Canvas>& f);

private:
    void unregister();
    RenderContext* registeredWith_ = nullptr;
};

} // namespace engine::ui
