#pragma once

namespace engine {
class ComponentRegistry;
}

namespace hopspire::app {

// Every component type that templates may name, engine and game alike.
void registerComponents(engine::ComponentRegistry& registry);

} // namespace hopspire::app
