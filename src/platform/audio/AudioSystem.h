#pragma once
#include "platform/audio/AudioBackend.h"
#include "platform/core/EngineSystem.h"

#include <deque>
#include <map>
#include <memory>
#include <vector>

namespace engine {

class AudioSource;
class Engine;
struct AudioClip;

// Plays the audio sources' sounds on a backend: SDL_mixer with a device, or the silent
// backend (headless runs, or no device), which still keeps every sound's length in game
// time. Each source has its main voice (its clip) and any number of one-shot voices that
// share its mute and volume.
class AudioSystem : public EngineSystem {
public:
    explicit AudioSystem(std::unique_ptr<AudioBackend> backend);
    ~AudioSystem() override;

    // Headless: silent. Otherwise SDL_mixer, or silent with one info line when no device opens.
    static std::unique_ptr<AudioBackend> createBackend(bool headless);
    // Adds an audio system with that backend to the engine.
    static AudioSystem& create(Engine& engine, bool headless);

    AudioBackend& backend() const { return *backend_; }
    const char* backendName() const { return backend_->name(); }

    // A clip that will be played: converted for the device ahead of its first start, one clip a
    // frame in the order asked (a long clip's conversion is a frame's work of its own).
    void prepare(const std::shared_ptr<const AudioClip>& clip);

    // --- used by AudioSource
    void play(AudioSource& source);
    void playOneShot(AudioSource& source, const std::shared_ptr<const AudioClip>& clip, float volumeScale);
    void stop(AudioSource& source);
    void pause(AudioSource& source);
    void unpause(AudioSource& source);
    bool isPlaying(const AudioSource& source) const;
    bool isPaused(const AudioSource& source) const;
    float time(const AudioSource& source) const;
    // Mute, volume and loop of the source now, rather than at the end of the frame.
    void refresh(AudioSource& source);
    void forget(AudioSource& source);

    // Applies the sources' settings and moves the silent clock by the frame's game time.
    void perFrame(Engine& engine) override;

private:
    struct OneShot {
        AudioBackend::Voice voice;
        float scale;
    };
    struct Voices {
        AudioBackend::Voice main = -1;
        std::vector<OneShot> oneShots;
        bool paused = false;
    };
    static float gain(const AudioSource& s, float scale);
    void prune(Voices& v) const;

    std::unique_ptr<AudioBackend> backend_;
    std::map<const AudioSource*, Voices> sources_;
    std::deque<std::shared_ptr<const AudioClip>> toPrepare_;
};

} // namespace engine
