#pragma once

namespace engine {
class ComponentRegistry;
}

namespace hopspire {

// Every game component type the templates name: the root, the scenes, the units and the
// timer component, and those of the layer room.
void registerGameComponents(engine::ComponentRegistry& registry);

} // namespace hopspire
