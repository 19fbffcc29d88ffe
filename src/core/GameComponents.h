#pragma once

namespace engine {
class ComponentRegistry;
}

namespace hopspire {

// Every game component type the templates name: the root, the scenes, the units and the
// timer component.
void registerGameComponents(engine::ComponentRegistry& registry);

} // namespace hopspire
