/*
 * Forwards a source's playback calls to the engine's AudioSystem, which keeps the voices under the
 * source's address; the component holds just its settings, its clip and a cached system pointer.
 * awake turns the clip address into a clip, which start needs when playOnAwake is set.
 */
#include "platform/audio/AudioSource.h"

#include "platform/assets/AssetLoader.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace engine {

AudioSource::~AudioSource() {
    // Systems outlive every object, so the pointer is still good here.
    if (system_) system_->forget(*this);
}

// Caches the system once found. While there is none, each call looks again but the error is logged
// once per source.
AudioSystem* AudioSource::system() {
    if (!system_) system_ = engine().system<AudioSystem>();
    if (!system_ && !reported_) {
        reported_ = true;
        Log::error("audio source on \"" + object().path() + "\": the engine has no audio system");
    }
    return system_;
}

void AudioSource::awake() {
    // A clip assigned before waking takes precedence over the address.
    if (clip || clipAddress.empty()) return;
    auto* loader = engine().system<AssetLoader>();
    if (!loader) {
        Log::error("audio source on \"" + object().path() + "\": no asset loader for \"" + clipAddress + "\"");
        return;
    }
    // An asset that is not an AudioClip casts to null, leaving the source without a clip.
    clip = std::dynamic_pointer_cast<AudioClip>(loader->loadNow(clipAddress));
}

void AudioSource::start() {
    if (playOnAwake) Play();
}

void AudioSource::Play() {
    if (auto* s = system()) s->play(*this);
}

void AudioSource::Pause() {
    if (auto* s = system()) s->pause(*this);
}

void AudioSource::UnPause() {
    if (auto* s = system()) s->unpause(*this);
}

void AudioSource::Stop() {
    if (auto* s = system()) s->stop(*this);
}

void AudioSource::PlayOneShot(std::shared_ptr<const AudioClip> oneShot, float volumeScale) {
    if (!oneShot) return; // a missing clip plays nothing, quietly
    if (auto* s = system()) s->playOneShot(*this, oneShot, volumeScale);
}

// Reads the cached pointer without a lookup: as long as no playback call has found the system,
// this source has no voices.
bool AudioSource::isPlaying() const { return system_ && system_->isPlaying(*this); }

bool AudioSource::isPaused() const { return system_ && system_->isPaused(*this); }

float AudioSource::time() const { return system_ ? system_->time(*this) : 0.0f; }

} // namespace engine
