#pragma once
#include "platform/core/Component.h"
#include "platform/core/Fields.h"

#include <memory>
#include <string>

namespace engine {

struct AudioClip;
class AudioSystem;

// A sound player on an object: its clip (played by Play, looped or not) plus one-shots
// that overlap it. Mute and volume apply to both; changes take effect within the frame.
class AudioSource : public Component {
public:
    std::shared_ptr<const AudioClip> clip;
    std::string clipAddress; // template field "clip": loaded when the source wakes
    bool loop = false;
    bool mute = false;
    float volume = 1;
    bool playOnAwake = false;

    static void describe(Fields<AudioSource>& f) {
        f("clip", &AudioSource::clipAddress);
        f("loop", &AudioSource::loop);
        f("mute", &AudioSource::mute);
        f("volume", &AudioSource::volume);
        f("playOnAwake", &AudioSource::playOnAwake);
    }

    ~AudioSource() override;

    // Starts the clip from its beginning (one-shots go on).
    void Play();
    void Pause();
    void UnPause();
    // Stops the clip and every one-shot.
    void Stop();
    void PlayOneShot(std::shared_ptr<const AudioClip> oneShot, float volumeScale = 1);
    // The clip or any one-shot is sounding (a paused source is not playing).
    bool isPlaying() const;
    bool isPaused() const;
    // Seconds into the clip.
    float time() const;

    void awake() override;
    void start() override;

private:
    AudioSystem* system();
    AudioSystem* system_ = nullptr;
    bool reported_ = false;
};

} // namespace engine
