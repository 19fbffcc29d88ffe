#pragma once
#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/Ref.h"
#include "platform/core/Vec.h"

#include <vector>

namespace engine {
class SceneObject;
class SpriteRenderer;
} // namespace engine

namespace hopspire {

class PlayerController;

// Lets the player read a charge: the frog's body squashes deeper as the force grows, and an
// arc of pips beside it fills from the start force to the full one, lighting towards the
// side of the jump; when the charge tops out the pips flash and then pulse. Only pictures
// change (no collider, no body): the jump itself is the controller's alone.
class ChargeLook : public engine::Component {
public:
    // Squash at full charge: the body this much wider and this much lower.
    static constexpr float kWiden = 0.16f;
    static constexpr float kFlatten = 0.30f;
    // Where the body's feet are, below its centre: it squashes onto them.
    static constexpr float kFeet = 0.6f;
    static constexpr float kFlashSeconds = 0.25f;

    engine::Ref<engine::SceneObject> body;
    engine::Ref<engine::SceneObject> gauge;

    static void describe(engine::Fields<ChargeLook>& f) {
        f("body", &ChargeLook::body);
        f("gauge", &ChargeLook::gauge);
    }

    void awake() override;
    void update(float dt) override;

    // 0 at the start force, 1 from the full force on; 0 while not charging.
    float fill() const { return _fill; }
    // Pips lit now.
    int litPips() const { return _lit; }
    // Seconds since the charge last became full; negative while it is not.
    float fullFor() const { return _fullFor; }

private:
    void _show(bool charging);

    engine::Ref<PlayerController> _controller;
    std::vector<engine::Ref<engine::SpriteRenderer>> _pips;
    engine::Vec3 _bodyScale{1, 1, 1};
    engine::Vec3 _bodyPos{};
    float _fill = 0;
    int _lit = 0;
    float _fullFor = -1;
    bool _shown = false;
};

} // namespace hopspire
