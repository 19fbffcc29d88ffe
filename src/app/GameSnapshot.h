#pragma once

namespace engine {
class Engine;
}

namespace hopspire::app {

class StateSnapshot;

// The game's sections of the --state snapshot: scene, preload, save, flags, cameras, layers,
// audio, units, ui. Each reads the managers when the snapshot is written.
void addGameSections(StateSnapshot& snapshot, engine::Engine& engine);

} // namespace hopspire::app
