#pragma once

namespace engine {

class ComponentRegistry;

// Rigidbody2D, BoxCollider2D, CircleCollider2D and CapsuleCollider2D, by those names.
void registerPhysicsComponents(ComponentRegistry& registry);

} // namespace engine
