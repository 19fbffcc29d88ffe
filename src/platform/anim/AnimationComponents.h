#pragma once

namespace engine {

class ComponentRegistry;

// Makes "Animator" and "Animation" known to templates.
void registerAnimationComponents(ComponentRegistry& registry);

} // namespace engine
