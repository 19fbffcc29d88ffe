#pragma once
#include "platform/physics/RaycastHit2D.h"

#include <optional>

namespace engine {
class Physics2D;
class SceneObject;
} // namespace engine

namespace hopspire::level {

// The solid thing a resting frog stands on, as the climber and the checker both find it:
// rays straight down from the middle and from near both ends of its feet, and the nearest
// hit. The middle alone misses a ledge the frog rests on by its edge and finds the one below.
std::optional<engine::RaycastHit2D> supportUnder(engine::Physics2D& physics, const engine::SceneObject& frog);

// The frog's x relative to the object of `hit`, kept within the collider hit: a frog resting
// by its edge past the ledge's end counts as at the end.
float localXOn(const engine::RaycastHit2D& hit, const engine::SceneObject& frog);

} // namespace hopspire::level
