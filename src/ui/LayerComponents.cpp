/*
 * Binds each component class to the string that templates use, so the two must change together.
 */
#include "ui/LayerComponents.h"

#include "platform/core/ComponentRegistry.h"
#include "ui/BaseLayer.h"
#include "ui/Dialog.h"

namespace hopspire {

void registerLayerComponents(engine::ComponentRegistry& registry) {
    registry.add<BaseLayer>("BaseLayer");
    registry.add<Dialog>("Dialog");
}

} // namespace hopspire
