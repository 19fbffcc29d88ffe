#pragma once
#include "platform/core/Fields.h"
#include "platform/core/Ref.h"
#include "platform/core/Vec.h"
#include "platform/render/Renderer.h"
#include "units/BaseUnit.h"

#include <cstdint>
#include <string>

namespace engine {
class Animator;
class SceneObject;
} // namespace engine

namespace hopspire {

// The flying companion at the foot of the tower: patrols between x = 5 and x = 10 and, on
// its leftward legs, stops now and then to taunt the frog from its speech bubble.
class ShuPianUnit : public BaseUnit {
public:
    static constexpr float kLeftTurnX = 5;
    static constexpr float kRightTurnX = 10;
    // The climb the line table's floors divide between them when no tower map is built.
    static constexpr float kTowerHeight = 800;

    std::int32_t speed = 2;
    float talkFrequence = 3;
    // The bubble child. When it or a child of it carries a Dialog, the line of the frog's
    // floor is typed into it; otherwise it is simply shown and hidden with the words of its
    // template.
    engine::Ref<engine::SceneObject> dialog;
    // The bubble's picture on the screen (a rect transform on a canvas of its own), kept by
    // the companion's head, inside the screen and clear of the frog. Optional.
    engine::Ref<engine::SceneObject> bubble;
    // The bubble's picture with its tail on the other side (a catalog address). When the
    // screen's edge pushes the bubble away from the head, the mirrored tail points at the
    // companion instead. Optional.
    std::string mirroredArt;

    static void describe(engine::Fields<ShuPianUnit>& f);

    void onCreate(BaseData* data) override;
    void fixedUpdate(float dt) override;
    void lateUpdate(float dt) override;

    engine::Vec3 direction() const { return _dir; }
    float talkCounter() const { return _talkCounter; }
    engine::Animator* animator() const { return _ani.get(); }
    // The line-table floor (1..5) for a climbed height: the built tower map's floor, else
    // the table's rows spread over kTowerHeight.
    static std::int32_t floorFor(float height);

    // Where the bubble goes: the point of its tail (its pivot) in design units of its canvas,
    // from the bottom-left corner, given the companion's head and the frog's rectangle there.
    // It speaks from just above the head when it can; it moves aside rather than cover the
    // frog or leave the screen.
    // `mirrored`: the bubble is drawn with its tail on the other side (its pivot's x is
    // 1 - pivot.x), because that tail comes nearer the head.
    struct Place {
        engine::Vec2 tail;
        bool shown;
        bool mirrored = false;
    };
    static Place placeBubble(engine::Vec2 head, engine::Vec2 size, engine::Vec2 pivot, engine::Vec2 screen,
                             engine::RectF frog, float topBand, bool canMirror = false);

private:
    void _switchDialog();
    void _placeBubble();

    engine::Ref<engine::Animator> _ani;
    float _talkCounter = 0;
    engine::Vec3 _dir{};
    std::string _art; // the bubble picture's own address, read on first use
    engine::Vec2 _pivot{-1, -1};
};

} // namespace hopspire
