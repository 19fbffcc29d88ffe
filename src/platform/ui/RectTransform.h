#pragma once
#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/Vec.h"
#include "platform/render/Renderer.h"
#include "platform/ui/UiSpace.h"

namespace engine::ui {

// The rectangle of a UI object inside its parent's rectangle, in design units (y up).
// Anchors are fractions of the parent's rectangle; where the two anchors differ the object
// stretches with the parent. sizeDelta is the size beyond the anchors' span, the pivot the
// point (fraction of the own rectangle) that anchoredPosition places and localScale scales
// about. The Transform's localPosition (x, y) is added to anchoredPosition, so code that
// moves a UI object through its transform shifts it from its anchored place; rotation is
// not applied to UI.
class RectTransform : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{};
    Vec2 sizeDelta{100, 100};

    // Lower-left and upper-right corners relative to the anchors; setting one keeps the other.
    Vec2 offsetMin() const;
    Vec2 offsetMax() const;
    void setOffsetMin(Vec2 value);
    void setOffsetMax(Vec2 value);
    // Stretches over the whole parent with both offsets zero.
    void stretchToParent();

    // The own rectangle relative to the pivot, in design units.
    Vec2 rectSize() const { return space().rectSize; }
    // Screen pixels, origin top-left, from the parent chain up to the canvas.
    RectF screenRect() const;
    UiSpace space() const;

    // Where a child with this layout lands inside `parent`.
    static UiSpace place(const UiSpace& parent, const RectTransform* layout, const Transform& transform);

    static void describe(Fields<RectTransform>& f);
};

// The layout space of any object: under a canvas through its rect transforms (objects
// without one stretch over their parent), outside any canvas relative to the whole screen.
UiSpace spaceOf(const SceneObject& object);

} // namespace engine::ui
