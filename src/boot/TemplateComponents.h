#pragma once

namespace engine {
class ComponentRegistry;
}

namespace hopspire {

// Every component type a template may name, the engine's and the game's, and the animator's
// state behaviours: the one list the game's engines are built with.
void registerTemplateComponents(engine::ComponentRegistry& registry);

} // namespace hopspire
