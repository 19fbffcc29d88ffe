/*
 * Registers the body and the three collider shapes with the component registry under fixed string
 * names, each add tying one component type to the name it is registered by.
 */
#include "platform/physics/PhysicsComponents.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/CapsuleCollider2D.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/Rigidbody2D.h"

namespace engine {

void registerPhysicsComponents(ComponentRegistry& registry) {
    registry.add<Rigidbody2D>("Rigidbody2D");
    registry.add<BoxCollider2D>("BoxCollider2D");
    registry.add<CircleCollider2D>("CircleCollider2D");
    registry.add<CapsuleCollider2D>("CapsuleCollider2D");
}

} // namespace engine
