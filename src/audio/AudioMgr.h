#pragma once
#include "platform/core/Ref.h"

#include <nlohmann/json_fwd.hpp>

#include <string>

namespace engine {
class AudioSource;
}

namespace hopspire {

class BaseData;

// Music and effects on two audio sources of the root object, clips found by tag in the
// preloader's cache. Applies the settings' mute switches when their events arrive.
class AudioMgr {
public:
    ~AudioMgr();

    // Adds the two sources to Game::root's object (effect first, then music) and listens
    // for MuteMusic and MuteSound; the event bus must exist.
    void init();

    // Replaces whatever the effect source plays.
    void playEffect(const std::string& clipName, bool isLoop);
    // Overlaps with what plays; the source's clip and loop stay.
    void playEffectOnce(const std::string& clipName);
    void stopEffect();
    // Ends the effect source's own clip when it is `clipName`; one-shots over it go on.
    void stopEffectClip(const std::string& clipName);
    void playMusic(const std::string& clipName, bool isLoop);
    void pauseMusic();
    void resumeMusic();
    void stopMusic();

    // {music: {clip, playing, loop, mute}, effect: {...}}
    nlohmann::json snapshot() const;

    engine::Ref<engine::AudioSource> effect;
    engine::Ref<engine::AudioSource> music;

private:
    // The stored flag holds the toggle's on-state, so the source is muted when it is false.
    void OnMuteMusicListener(BaseData* data);
    void OnMuteSoundListener(BaseData* data);
};

} // namespace hopspire
