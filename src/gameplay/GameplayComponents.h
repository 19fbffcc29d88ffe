#pragma once

namespace engine {
class ComponentRegistry;
}

namespace hopspire {

// Every gameplay component type templates may name, under its class name.
void registerGameplayComponents(engine::ComponentRegistry& registry);

} // namespace hopspire
