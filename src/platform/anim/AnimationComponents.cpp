/*
 * Ties the names of the two animation components to their classes in the registry it is given.
 */
#include "platform/anim/AnimationComponents.h"

#include "platform/anim/Animation.h"
#include "platform/anim/Animator.h"
#include "platform/core/ComponentRegistry.h"

namespace engine {

void registerAnimationComponents(ComponentRegistry& registry) {
    registry.add<Animator>("Animator");
    registry.add<Animation>("Animation");
}

} // namespace engine
