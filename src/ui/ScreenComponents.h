#pragma once

namespace engine {
class ComponentRegistry;
}

namespace hopspire {

// The game's screens that templates name: MainSceneLayer, AdsLayer, SetLayer, EnsureLayer,
// UseChessLayer, PassLayer, GuideLayer, PrivacyLayer, ToggleExtension and FPSDisplay.
void registerScreenComponents(engine::ComponentRegistry& registry);

} // namespace hopspire
