#pragma once

namespace engine {
class ComponentRegistry;
}

namespace hopspire {

// "BaseLayer" and "Dialog", the component types of the layer room that templates name.
void registerLayerComponents(engine::ComponentRegistry& registry);

} // namespace hopspire
