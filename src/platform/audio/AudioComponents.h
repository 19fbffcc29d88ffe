#pragma once

namespace engine {

class ComponentRegistry;

// Makes "AudioSource" known to templates.
void registerAudioComponents(ComponentRegistry& registry);

} // namespace engine
