#pragma once

namespace engine {
class ComponentRegistry;
}

namespace hopspire {

// The frog's controller, its visuals marker, the jump effect and the companion under their
// class names; also the idle behaviour for animation assets, and the layer manager's way of
// dropping the frog's charge.
void registerFrogComponents(engine::ComponentRegistry& registry);

} // namespace hopspire
