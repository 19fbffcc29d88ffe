/*
 * Maps each AudioSource to its backend voices: one main voice for the clip and a list of
 * one-shots, plus a pause flag covering both. The source's calls act on the backend at once, while
 * changes to its mute, volume and loop are picked up by perFrame. Voices that ended by themselves
 * stay listed until prune drops them. Entries are keyed by the source's address, so a source must
 * be forgotten before it is destroyed.
 */
#include "platform/audio/AudioSystem.h"

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

#include <algorithm>

namespace engine {

AudioSystem::AudioSystem(std::unique_ptr<AudioBackend> backend) : backend_(std::move(backend)) {
    if (!backend_) backend_ = makeSilentAudioBackend();
}

AudioSystem::~AudioSystem() = default;

std::unique_ptr<AudioBackend> AudioSystem::createBackend(bool headless) {
    if (headless) return makeSilentAudioBackend();
    std::string why;
    if (auto mixer = makeMixerAudioBackend(why)) return mixer;
    Log::info("audio: no audio device (" + why + "); sounds play silently");
    return makeSilentAudioBackend();
}

AudioSystem& AudioSystem::create(Engine& engine, bool headless) {
    return engine.addSystem<AudioSystem>(createBackend(headless));
}

// Volume 0.5 with scale 0.8 gives 0.4. The scale has no upper limit here, so the result can exceed
// 1.
float AudioSystem::gain(const AudioSource& s, float scale) {
    return s.mute ? 0.0f : std::clamp(s.volume, 0.0f, 1.0f) * std::max(0.0f, scale);
}

// Drops the voices the backend no longer knows as alive. Paused voices count as alive and stay.
void AudioSystem::prune(Voices& v) const {
    if (v.main >= 0 && !backend_->alive(v.main)) v.main = -1;
    std::erase_if(v.oneShots, [this](const OneShot& o) { return !backend_->alive(o.voice); });
}

void AudioSystem::prepare(const std::shared_ptr<const AudioClip>& clip) {
    if (clip) toPrepare_.push_back(clip);
}

void AudioSystem::play(AudioSource& source) {
    Voices& v = sources_[&source];
    // The old main voice is stopped before any resume below, so a restart while paused does not
    // let it sound again.
    if (v.main >= 0) backend_->stop(v.main);
    v.main = -1;
    if (v.paused) {
        // Playing again ends the pause; one-shots held by it go on.
        for (auto& o : v.oneShots) backend_->resume(o.voice);
        v.paused = false;
    }
    if (!source.clip) return; // an empty clip plays nothing
    // A failed start returns -1, the same value that marks "no main voice".
    v.main = backend_->start(source.clip, source.loop, gain(source, 1));
}

void AudioSystem::playOneShot(AudioSource& source, const std::shared_ptr<const AudioClip>& clip, float volumeScale) {
    if (!clip) return;
    Voices& v = sources_[&source];
    prune(v);
    auto voice = backend_->start(clip, false, gain(source, volumeScale));
    if (voice < 0) return;
    // A one-shot started on a paused source is held at once and goes on with the others at unpause
    // or play.
    if (v.paused) backend_->pause(voice);
    v.oneShots.push_back({voice, volumeScale});
}

void AudioSystem::stop(AudioSource& source) {
    auto it = sources_.find(&source);
    if (it == sources_.end()) return;
    Voices& v = it->second;
    if (v.main >= 0) backend_->stop(v.main);
    for (auto& o : v.oneShots) backend_->stop(o.voice);
    // Clears the pause flag as well; the map entry itself stays until forget.
    v = {};
}

void AudioSystem::pause(AudioSource& source) {
    auto it = sources_.find(&source);
    if (it == sources_.end()) return;
    Voices& v = it->second;
    prune(v);
    // With nothing left to hold, the pause is not recorded. Otherwise later one-shots would start
    // paused although nothing was sounding when the pause was asked for.
    if (v.main < 0 && v.oneShots.empty()) return;
    if (v.main >= 0) backend_->pause(v.main);
    for (auto& o : v.oneShots) backend_->pause(o.voice);
    v.paused = true;
}

void AudioSystem::unpause(AudioSource& source) {
    auto it = sources_.find(&source);
    if (it == sources_.end() || !it->second.paused) return;
    Voices& v = it->second;
    if (v.main >= 0) backend_->resume(v.main);
    for (auto& o : v.oneShots) backend_->resume(o.voice);
    v.paused = false;
}

bool AudioSystem::isPlaying(const AudioSource& source) const {
    auto it = sources_.find(&source);
    if (it == sources_.end() || it->second.paused) return false;
    const Voices& v = it->second;
    if (v.main >= 0 && backend_->playing(v.main)) return true;
    return std::any_of(v.oneShots.begin(), v.oneShots.end(), [this](const OneShot& o) { return backend_->playing(o.voice); });
}

bool AudioSystem::isPaused(const AudioSource& source) const {
    auto it = sources_.find(&source);
    return it != sources_.end() && it->second.paused;
}

float AudioSystem::time(const AudioSource& source) const {
    auto it = sources_.find(&source);
    // Only the main voice has a time; one-shots are not considered.
    if (it == sources_.end() || it->second.main < 0) return 0;
    return backend_->position(it->second.main);
}

void AudioSystem::refresh(AudioSource& source) {
    auto it = sources_.find(&source);
    if (it == sources_.end()) return;
    Voices& v = it->second;
    if (v.main >= 0) {
        backend_->setGain(v.main, gain(source, 1));
        backend_->setLoop(v.main, source.loop);
    }
    for (auto& o : v.oneShots) backend_->setGain(o.voice, gain(source, o.scale));
}

// Stopping must come first, because it finds the voices through the entry that is then erased.
// Without the erase, perFrame would go on reading a destroyed source.
void AudioSystem::forget(AudioSource& source) {
    stop(source);
    sources_.erase(&source);
}

void AudioSystem::perFrame(Engine& engine) {
    // Settings go first so that a changed loop flag reaches the backend before advance decides
    // which voices have ended; pruning follows to drop those from the lists.
    for (auto& [src, v] : sources_) refresh(*const_cast<AudioSource*>(src));
    backend_->advance(engine.deltaTime());
    for (auto& [src, v] : sources_) prune(v);
    // The queue shares ownership of the clip, so it survives until its turn even if the asker has
    // let go of it.
    if (!toPrepare_.empty()) {
        backend_->prepare(toPrepare_.front());
        toPrepare_.pop_front();
    }
}

} // namespace engine
