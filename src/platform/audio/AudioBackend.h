#pragma once
#include <memory>
#include <string>

namespace engine {

struct AudioClip;

// Where sounds actually play. A voice is one started sound (a source's clip or one of its
// one-shots); ids are never reused.
class AudioBackend {
public:
    using Voice = long long;
    virtual ~AudioBackend() = default;
    virtual const char* name() const = 0;
    // Makes the clip ready to start (converted to the device's format) ahead of its first
    // start, which would otherwise pay for it in the frame the sound is wanted.
    virtual void prepare(const std::shared_ptr<const AudioClip>& clip) {}
    // -1 when the sound cannot start.
    virtual Voice start(const std::shared_ptr<const AudioClip>& clip, bool loop, float gain) = 0;
    virtual void stop(Voice voice) = 0;
    virtual void pause(Voice voice) = 0;
    virtual void resume(Voice voice) = 0;
    virtual void setGain(Voice voice, float gain) = 0;
    virtual void setLoop(Voice voice, bool loop) = 0;
    // Started, not ended, not paused.
    virtual bool playing(Voice voice) const = 0;
    // Started and not ended (paused or not).
    virtual bool alive(Voice voice) const = 0;
    // Seconds into the clip (0 when unknown).
    virtual float position(Voice voice) const = 0;
    // Game time passed; the silent backend's clock.
    virtual void advance(float dt) {}
};

// Plays nothing but keeps each voice's clock in game time, so a clip that does not loop
// ends after its length and "is playing" reads as it would with sound.
std::unique_ptr<AudioBackend> makeSilentAudioBackend();
// SDL_mixer; null with the reason in `error` when no audio device opens.
std::unique_ptr<AudioBackend> makeMixerAudioBackend(std::string& error);

} // namespace engine
