#include "app/Wiring.h"

#include "platform/core/ComponentRegistry.h"
#include "timing/TimerComponent.h"

namespace hopspire::app {

void registerComponents(engine::ComponentRegistry& registry) {
    registry.add<TimerComponent>("TimerComponent");
}

} // namespace hopspire::app
