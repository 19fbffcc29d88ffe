/*
 * Fills a component registry from the engine's physics, animation, audio, render and UI lists,
 * then from the game's own list. Each list is kept by its own function, so a new component goes
 * there rather than here.
 */
#include "app/Wiring.h"

#include "boot/GameComponents.h"
#include "platform/anim/AnimationComponents.h"
#include "platform/audio/AudioComponents.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/UiComponents.h"

namespace hopspire::app {

void registerComponents(engine::ComponentRegistry& registry) {
    engine::registerPhysicsComponents(registry);
    engine::registerAnimationComponents(registry);
    engine::registerAudioComponents(registry);
    engine::registerRenderComponents(registry);
    engine::ui::registerUiComponents(registry);
    registerGameComponents(registry);
}

} // namespace hopspire::app
