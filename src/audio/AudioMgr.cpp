/*
 * Plays sound through two audio sources that init adds to the root object, one for effects and one
 * for music. The play calls look a clip up by name through the resource manager, put it on the
 * source and start it, while one-shots pass the clip along without storing it. Mute events from
 * the bus make the manager read the saved settings again. Each call tests its source first, so
 * nothing happens before init has run or when there was no root.
 */
#include "audio/AudioMgr.h"

#include "core/EEvent.h"
#include "core/EventMgr.h"
#include "core/Game.h"
#include "core/RootRefs.h"
#include "data/DataMgr.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "resources/ResMgr.h"

#include <nlohmann/json.hpp>

namespace hopspire {

namespace {
std::shared_ptr<engine::AudioClip> clipOf(const std::string& name) {
    return Game::resMgr ? Game::resMgr->GetAudioClip(name) : nullptr;
}

nlohmann::json sourceState(const engine::AudioSource* s) {
    if (!s) return nullptr;
    // Both branches are wrapped in json because the conditional needs one common type; a source
    // without a clip reports null for it.
    return {{"clip", s->clip ? nlohmann::json(s->clip->name) : nlohmann::json(nullptr)},
            {"playing", s->isPlaying()},
            {"loop", s->loop},
            {"mute", s->mute}};
}
} // namespace

AudioMgr::~AudioMgr() {
    // The listeners capture this object, so they must leave the bus before it goes. Shutdown
    // deletes this manager ahead of the bus, which makes that possible.
    if (Game::evnetMgr) {
        Game::evnetMgr->removeListener(EEvent::MuteMusic, this);
        Game::evnetMgr->removeListener(EEvent::MuteSound, this);
    }
}

void AudioMgr::init() {
    if (!Game::root) {
        engine::Log::error("AudioMgr: no root in the registry; the game plays no sound");
        return;
    }
    engine::SceneObject& host = Game::root->object();
    effect = &host.addComponent<engine::AudioSource>();
    music = &host.addComponent<engine::AudioSource>();
    // The sources already exist here, so without a bus sounds can still be played.
    if (!Game::evnetMgr) {
        engine::Log::error("AudioMgr: no event bus yet; the mute switches will not reach the sources");
        return;
    }
    Game::evnetMgr->addListener(EEvent::MuteMusic, this, [this](BaseData* d) { OnMuteMusicListener(d); });
    Game::evnetMgr->addListener(EEvent::MuteSound, this, [this](BaseData* d) { OnMuteSoundListener(d); });
}

// The clip is assigned even when the lookup gives null, so a failed lookup does not leave the
// previous clip to be played again.
void AudioMgr::playEffect(const std::string& clipName, bool isLoop) {
    engine::AudioSource* s = effect.get();
    if (!s) return;
    s->Stop();
    s->clip = clipOf(clipName);
    s->loop = isLoop;
    s->Play();
}

void AudioMgr::playEffectOnce(const std::string& clipName) {
    if (engine::AudioSource* s = effect.get()) s->PlayOneShot(clipOf(clipName));
}

void AudioMgr::stopEffect() {
    if (engine::AudioSource* s = effect.get()) s->Stop();
}

void AudioMgr::stopEffectClip(const std::string& clipName) {
    engine::AudioSource* s = effect.get();
    // Clips are compared by pointer, not by name, so the lookup has to return the same object that
    // playEffect stored. A different clip, or none, leaves the source as it is.
    if (!s || !s->clip || s->clip != clipOf(clipName)) return;
    // Playing an empty clip silences the source's own voice and leaves the one-shots alone.
    s->clip = nullptr;
    s->Play();
}

void AudioMgr::playMusic(const std::string& clipName, bool isLoop) {
    engine::AudioSource* s = music.get();
    if (!s) return;
    s->Stop();
    s->clip = clipOf(clipName);
    s->loop = isLoop;
    s->Play();
}

void AudioMgr::pauseMusic() {
    if (engine::AudioSource* s = music.get()) s->Pause();
}

// Picks up where the pause left it; a source that was not paused starts over.
void AudioMgr::resumeMusic() {
    engine::AudioSource* s = music.get();
    if (!s) return;
    if (s->isPaused()) s->UnPause();
    else s->Play();
}

void AudioMgr::stopMusic() {
    if (engine::AudioSource* s = music.get()) s->Stop();
}

// The event's payload is ignored and the flag is read from the save data, so the setting must be
// stored before the event is sent. With a stored flag of true, mute becomes false. The data
// manager is created after this one, hence the test for it; without it the mute state stays
// unchanged.
void AudioMgr::OnMuteMusicListener(BaseData*) {
    if (engine::AudioSource* s = music.get(); s && Game::dataMgr)
        s->mute = !Game::dataMgr->SaveData().GlobalSetting().isMusicOff;
}

void AudioMgr::OnMuteSoundListener(BaseData*) {
    if (engine::AudioSource* s = effect.get(); s && Game::dataMgr)
        s->mute = !Game::dataMgr->SaveData().GlobalSetting().isSoundOff;
}

nlohmann::json AudioMgr::snapshot() const {
    // A source that does not exist appears as null instead of an object.
    return {{"music", sourceState(music.get())}, {"effect", sourceState(effect.get())}};
}

} // namespace hopspire
