/*
 * Ties the type name "AudioSource" to its component class in the given registry.
 */
#include "platform/audio/AudioComponents.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/ComponentRegistry.h"

namespace engine {

void registerAudioComponents(ComponentRegistry& registry) { registry.add<AudioSource>("AudioSource"); }

} // namespace engine
