/*
 * Turns the controller's jump force into a picture each frame: a squashed body and a row of
 * coloured pips. awake() caches the body's resting pose and the pips, and update() reads the force
 * and works out from those cached values, so nothing drifts from frame to frame. When the hold
 * ends, _show() puts the resting pose back.
 */
#include "gameplay/ChargeLook.h"

#include "gameplay/PlayerController.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/render/SpriteRenderer.h"

#include <algorithm>
#include <cmath>

namespace hopspire {

namespace {
engine::Color mix(engine::Color a, engine::Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
// The lit pips go from green through yellow to a hot orange as the charge grows.
engine::Color litColour(float share) {
    // Two blends meeting at yellow: a share of 0.25 is halfway from green to yellow, 0.75 halfway
    // from yellow to hot.
    const engine::Color green{0.49f, 0.85f, 0.34f, 1}, yellow{1.0f, 0.85f, 0.29f, 1}, hot{1.0f, 0.45f, 0.22f, 1};
    return share < 0.5f ? mix(green, yellow, share * 2) : mix(yellow, hot, share * 2 - 1);
}
const engine::Color kUnlit{0.15f, 0.2f, 0.12f, 0.45f};
} // namespace

void ChargeLook::awake() {
    _controller = object().getComponent<PlayerController>();
    if (engine::SceneObject* b = body.get()) {
        _bodyScale = b->transform().localScale();
        _bodyPos = b->transform().localPosition();
    }
    // Pips keep the order of the gauge's children, and update() lights them by that order.
    if (engine::SceneObject* g = gauge.get())
        for (const auto& child : g->children())
            if (auto* s = child->getComponent<engine::SpriteRenderer>()) _pips.emplace_back(s);
}

void ChargeLook::_show(bool charging) {
    // Acts only on a change, so the resting pose is written once per release, not every idle
    // frame.
    if (_shown == charging) return;
    _shown = charging;
    if (engine::SceneObject* g = gauge.get()) g->setActive(charging);
    if (!charging)
        if (engine::SceneObject* b = body.get()) {
            b->transform().setLocalScale(_bodyScale);
            b->transform().setLocalPosition(_bodyPos);
        }
}

void ChargeLook::update(float dt) {
    const PlayerController* pc = _controller.get();
    const bool charging = pc && pc->IsHold();
    // Must come before the early return below, or a release would leave the body squashed and the
    // gauge showing.
    _show(charging);
    if (!charging) {
        _fill = 0;
        _lit = 0;
        _fullFor = -1;
        return;
    }
    const float span = PlayerController::kMaxForce - PlayerController::kStartForce;
    _fill = std::clamp((pc->jumpForce() - PlayerController::kStartForce) / span, 0.0f, 1.0f);
    // The first full frame counts as 0, so the flash starts at its whole strength.
    if (_fill >= 1) _fullFor = _fullFor < 0 ? 0 : _fullFor + dt;
    else _fullFor = -1;

    if (engine::SceneObject* b = body.get()) {
        const float sx = 1 + kWiden * _fill, sy = 1 - kFlatten * _fill;
        b->transform().setLocalScale({_bodyScale.x * sx, _bodyScale.y * sy, _bodyScale.z});
        // Lowering the centre keeps the feet in place: at full charge sy is 0.7, so with a resting
        // scale of 1 the centre drops 0.18 and the feet sit 0.42 below it, 0.6 in all.
        b->transform().setLocalPosition({_bodyPos.x, _bodyPos.y - kFeet * (1 - sy), _bodyPos.z});
    }

    const int n = static_cast<int>(_pips.size());
    if (n == 0) return;
    // The first pip lights with the first step of charge, the last one only when it is full.
    _lit = _fill >= 1 ? n : std::min(n - 1, static_cast<int>(std::ceil(_fill * static_cast<float>(n - 1))));
    const bool towardsRight = pc->jumpDirection().x >= 0;
    // Full: a white flash that settles into a quick pulse.
    float pop = 1;
    engine::Color full = litColour(1);
    if (_fullFor >= 0) {
        // Fades from 1 to 0 over kFlashSeconds; after that the pips stay 35% white and pulse
        // around 1.25.
        const float flash = std::max(0.0f, 1 - _fullFor / kFlashSeconds);
        full = mix(full, {1, 1, 1, 1}, 0.35f + 0.65f * flash);
        pop = 1.25f + 0.35f * flash + 0.1f * std::sin(_fullFor * 18.0f);
    }
    for (int i = 0; i < n; ++i) {
        engine::SpriteRenderer* s = _pips[static_cast<std::size_t>(i)].get();
        if (!s) continue;
        const int order = towardsRight ? i : n - 1 - i;
        const bool lit = order < _lit;
        // The division by n - 1 is never reached with a single pip, which lights only when full
        // and then takes the full colour.
        s->color = _fullFor >= 0 ? full : lit ? litColour(static_cast<float>(order) / static_cast<float>(n - 1)) : kUnlit;
        const float grow = _fullFor >= 0 ? pop : lit ? 1.0f : 0.8f;
        s->transform().setLocalScale({grow, grow, 1});
    }
}

} // namespace hopspire
