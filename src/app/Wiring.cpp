#include "app/Wiring.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/UiComponents.h"
#include "timing/TimerComponent.h"

namespace hopspire::app {

void registerComponents(engine::ComponentRegistry& registry) {
    engine::registerPhysicsComponents(registry);
    engine::registerRenderComponents(registry);
    engine::ui::registerUiComponents(registry);
    registry.add<TimerComponent>("TimerComponent");
}

} // namespace hopspire::app
