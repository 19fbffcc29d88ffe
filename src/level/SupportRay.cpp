/*
 * Casts rays down from a frog to choose the collider that carries it, and gives the frog's x
 * relative to that collider's object.
 */
#include "level/SupportRay.h"

#include "platform/core/SceneObject.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Physics2D.h"

#include <algorithm>

namespace hopspire::level {

std::optional<engine::RaycastHit2D> supportUnder(engine::Physics2D& physics, const engine::SceneObject& frog) {
    // The frog's own layer is masked out, since the rays start at its position and would otherwise
    // hit its own collider.
    const unsigned mask = ~(1u << static_cast<unsigned>(frog.layer));
    const engine::Vec3 p = frog.transform().position();
    // Just inside the feet: a ray along the very edge could graze a wall beside the frog.
    float reach = 0;
    if (auto* c = frog.getComponent<engine::Collider2D>()) {
        const engine::Bounds2D b = c->bounds();
        reach = std::max(0.0f, (b.max.x - b.min.x) / 2 - 0.05f);
    }
    std::optional<engine::RaycastHit2D> best;
    for (float dx : {0.0f, -reach, reach}) {
        auto hit = physics.raycast({p.x + dx, p.y}, {0, -1}, engine::Physics2D::Infinity, mask);
        // The middle ray goes first, and a side ray must be nearer by more than 1e-4, so rounding
        // on one flat top cannot displace it.
        if (hit && hit->collider && (!best || hit->distance < best->distance - 1e-4f)) best = hit;
    }
    return best;
}

float localXOn(const engine::RaycastHit2D& hit, const engine::SceneObject& frog) {
    const float x = frog.transform().position().x;
    const engine::Bounds2D b = hit.collider->bounds();
    const float held = std::min(std::max(x, b.min.x), b.max.x - 1e-3f);
    return held - hit.collider->object().transform().position().x;
}

} // namespace hopspire::level
