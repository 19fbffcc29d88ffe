/*
 * Plays clips through SDL_mixer, reached through a table of function pointers that is filled once
 * per run. open must succeed before any other call; it brings up SDL audio and the device, and the
 * destructor undoes the steps that succeeded. start converts a clip to the device's format, or
 * takes the cached chunk, and plays it on a free channel. Channels are reused but voice ids are
 * not, so each operation first asks channel() whether the voice still holds its channel.
 */
#include "platform/audio/AudioBackend.h"
#include "platform/audio/AudioClip.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#if !defined(__EMSCRIPTEN__)
#include <dlfcn.h>
#endif

namespace engine {

namespace {
// Upper limit on sounds playing at once, paused ones included.
constexpr int Channels = 32;

// What the backend calls of SDL_mixer. On the desktop the library (and the forty-odd decoder
// libraries it brings) is loaded when a window first opens its audio device, not when the
// program starts: a headless run never plays a sound, and loading them was some 5 ms of
// every start. The page links it in.
struct Mixer {
    // decltype takes the function's type from the header without evaluating it, so these members
    // create no link dependency on the library.
    decltype(&Mix_OpenAudio) OpenAudio = nullptr;
    decltype(&Mix_QuerySpec) QuerySpec = nullptr;
    decltype(&Mix_AllocateChannels) AllocateChannels = nullptr;
    decltype(&Mix_QuickLoad_RAW) QuickLoad_RAW = nullptr;
    decltype(&Mix_FreeChunk) FreeChunk = nullptr;
    decltype(&Mix_PlayChannel) PlayChannel = nullptr;
    decltype(&Mix_Volume) Volume = nullptr;
    decltype(&Mix_HaltChannel) HaltChannel = nullptr;
    decltype(&Mix_Pause) Pause = nullptr;
    decltype(&Mix_Resume) Resume = nullptr;
    decltype(&Mix_Paused) Paused = nullptr;
    decltype(&Mix_Playing) Playing = nullptr;
    decltype(&Mix_GetChunk) GetChunk = nullptr;
    decltype(&Mix_CloseAudio) CloseAudio = nullptr;
};

// Null, with the reason, when the library is not there; loaded once and kept.
const Mixer* mixerLibrary(std::string& error) {
    // Kept outside the initializer below so that later calls can report the same reason; a failed
    // load is not tried again.
    static std::string failure;
    static const Mixer* loaded = [] () -> const Mixer* {
        static Mixer m;
#if defined(__EMSCRIPTEN__)
        // The order must match the members of Mixer, since this is positional initialization.
        m = {&Mix_OpenAudio, &Mix_QuerySpec, &Mix_AllocateChannels, &Mix_QuickLoad_RAW, &Mix_FreeChunk,
             &Mix_PlayChannel, &Mix_Volume, &Mix_HaltChannel, &Mix_Pause, &Mix_Resume, &Mix_Paused,
             &Mix_Playing, &Mix_GetChunk, &Mix_CloseAudio};
        return &m;
#else
        void* lib = dlopen("libSDL2_mixer-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!lib) {
            const char* why = dlerror();
            failure = std::string("SDL_mixer cannot be loaded: ") + (why ? why : "no reason given");
            return nullptr;
        }
        bool complete = true;
        auto find = [&](auto& slot, const char* name) {
            // The slot's own type drives the cast, so each pointer gets the signature declared in
            // the header.
            slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(dlsym(lib, name));
            if (!slot) {
                complete = false;
                // When several functions are missing, the last one looked up is the one reported.
                failure = std::string("SDL_mixer has no ") + name;
            }
        };
        find(m.OpenAudio, "Mix_OpenAudio");
        find(m.QuerySpec, "Mix_QuerySpec");
        find(m.AllocateChannels, "Mix_AllocateChannels");
        find(m.QuickLoad_RAW, "Mix_QuickLoad_RAW");
        find(m.FreeChunk, "Mix_FreeChunk");
        find(m.PlayChannel, "Mix_PlayChannel");
        find(m.Volume, "Mix_Volume");
        find(m.HaltChannel, "Mix_HaltChannel");
        find(m.Pause, "Mix_Pause");
        find(m.Resume, "Mix_Resume");
        find(m.Paused, "Mix_Paused");
        find(m.Playing, "Mix_Playing");
        find(m.GetChunk, "Mix_GetChunk");
        find(m.CloseAudio, "Mix_CloseAudio");
        // Kept loaded for the rest of the run even when incomplete: its libraries may have
        // started threads or registered handlers.
        return complete ? &m : nullptr;
#endif
    }();
    if (!loaded) error = failure;
    return loaded;
}

class MixerAudioBackend : public AudioBackend {
public:
    bool open(std::string& error) {
        mix_ = mixerLibrary(error);
        if (!mix_) return false;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            error = SDL_GetError();
            return false;
        }
        initedSubsystem_ = true;
        if (mix_->OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
            error = Mix_GetError();
            return false;
        }
        opened_ = true;
        // The device may have opened with other settings than those asked for. chunkFor converts
        // to the values read here.
        mix_->QuerySpec(&freq_, &format_, &channels_);
        mix_->AllocateChannels(Channels);
        // Voice ids start at 1, so -1 matches no voice and marks a channel not used yet.
        owner_.assign(Channels, -1);
        return true;
    }

    ~MixerAudioBackend() override {
        if (opened_) {
            // The order matters: channels are halted before the chunks they read are freed, and
            // chunks are freed before the mixer closes.
            mix_->HaltChannel(-1);
            for (auto& [clip, c] : chunks_) mix_->FreeChunk(c.chunk);
            chunks_.clear();
            mix_->CloseAudio();
        }
        if (initedSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    const char* name() const override { return "SDL_mixer"; }

    void prepare(const std::shared_ptr<const AudioClip>& clip) override { chunkFor(clip); }

    Voice start(const std::shared_ptr<const AudioClip>& clip, bool loop, float gain) override {
        Mix_Chunk* chunk = chunkFor(clip);
        if (!chunk) return -1;
        // Channel -1 asks for the first free one, and the call returns -1 when all are busy. For
        // the loop count, -1 repeats endlessly and 0 plays once.
        int ch = mix_->PlayChannel(-1, chunk, loop ? -1 : 0);
        if (ch < 0 || ch >= static_cast<int>(owner_.size())) return -1;
        Voice v = next_++;
        // Overwriting the owner retires the voice that had this channel before, even if it is
        // still listed in voices_.
        owner_[static_cast<std::size_t>(ch)] = v;
        voices_[v] = {ch, chunk, clip->length, SDL_GetTicks()};
        mix_->Volume(ch, toVolume(gain));
        return v;
    }
    void stop(Voice v) override {
        // The lookup keeps a stale id from halting a newer sound on the same channel.
        if (int ch = channel(v); ch >= 0) mix_->HaltChannel(ch);
        voices_.erase(v);
    }
    void pause(Voice v) override {
        if (int ch = channel(v); ch >= 0) mix_->Pause(ch);
    }
    void resume(Voice v) override {
        if (int ch = channel(v); ch >= 0) mix_->Resume(ch);
    }
    void setGain(Voice v, float gain) override {
        if (int ch = channel(v); ch >= 0) mix_->Volume(ch, toVolume(gain));
    }
    // The mixer cannot change the loop count of a playing channel; it applies at the next Play.
    void setLoop(Voice, bool) override {}
    bool playing(Voice v) const override {
        int ch = channel(v);
        return ch >= 0 && !mix_->Paused(ch);
    }
    bool alive(Voice v) const override { return channel(v) >= 0; }
    void advance(float) override {
        // The device keeps its own time, so the frame's time is ignored; this call just discards
        // the records of ended voices.
        std::erase_if(voices_, [this](const auto& entry) { return channel(entry.first) < 0; });
    }
    float position(Voice v) const override {
        auto it = voices_.find(v);
        if (it == voices_.end() || it->second.length <= 0) return 0;
        float t = static_cast<float>(SDL_GetTicks() - it->second.startTicks) / 1000.0f;
        return std::fmod(t, it->second.length);
    }

private:
    struct VoiceState {
        int channel;
        Mix_Chunk* chunk;
        float length;
        Uint32 startTicks;
    };
    struct Converted {
        // Holding the clip also keeps its address from being reused by another clip, which the
        // chunks_ key relies on. The samples the mixer reads are in `data`.
        std::shared_ptr<const AudioClip> clip; // keeps the PCM the chunk does not own alive
        std::vector<Uint8> data;
        Mix_Chunk* chunk = nullptr;
    };

    // Maps 0..1 to the mixer's 0..128, rounded to nearest: 0.7 becomes 89.6 + 0.5, cut to 90.
    // Gains above 1 are capped here.
    static int toVolume(float gain) { return static_cast<int>(std::clamp(gain, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f); }

    // The channel still playing this voice, -1 once it ended or was taken by another voice.
    int channel(Voice v) const {
        auto it = voices_.find(v);
        if (it == voices_.end()) return -1;
        int ch = it->second.channel;
        // If voice 5 ended on channel 2 and voice 9 was started there, owner_[2] is 9 and a lookup
        // of voice 5 gives -1.
        if (owner_[static_cast<std::size_t>(ch)] != v) return -1;
        // Playing also reports paused channels as active, so a paused voice stays alive; playing()
        // checks Paused separately.
        if (!mix_->Playing(ch) || mix_->GetChunk(ch) != it->second.chunk) return -1;
        return ch;
    }

    // Returns the cached chunk or converts the clip now. Failures are not cached, so the next
    // request tries again. Successful conversions stay until the backend is destroyed.
    Mix_Chunk* chunkFor(const std::shared_ptr<const AudioClip>& clip) {
        if (!clip || clip->pcm.empty()) return nullptr;
        auto it = chunks_.find(clip.get());
        if (it != chunks_.end()) return it->second.chunk;
        SDL_AudioCVT cvt;
        // A negative result means the conversion is not possible, 0 that the format already fits,
        // and 1 that the samples need converting.
        int built = SDL_BuildAudioCVT(&cvt, clip->sampleFormat, static_cast<Uint8>(clip->channels), clip->frequency,
                                      format_, static_cast<Uint8>(channels_), freq_);
        if (built < 0) return nullptr;
        Converted c;
        c.clip = clip;
        // SDL converts in place and needs room for the largest intermediate stage: 1000 bytes with
        // a len_mult of 4 take a 4000-byte buffer, cut to len_cvt afterwards.
        c.data.resize(clip->pcm.size() * static_cast<std::size_t>(std::max(1, cvt.len_mult)));
        std::copy(clip->pcm.begin(), clip->pcm.end(), c.data.begin());
        if (built == 1) {
            cvt.buf = c.data.data();
            cvt.len = static_cast<int>(clip->pcm.size());
            if (SDL_ConvertAudio(&cvt) != 0) return nullptr;
            c.data.resize(static_cast<std::size_t>(cvt.len_cvt));
        } else {
            c.data.resize(clip->pcm.size());
        }
        // QuickLoad_RAW does not copy the samples, so `data` must have its final size by now and
        // must not be reallocated while the chunk exists.
        c.chunk = mix_->QuickLoad_RAW(c.data.data(), static_cast<Uint32>(c.data.size()));
        if (!c.chunk) return nullptr;
        Mix_Chunk* chunk = c.chunk;
        // Moving the vector hands over its heap buffer unchanged, so the chunk's pointer into it
        // stays valid.
        chunks_.emplace(clip.get(), std::move(c));
        return chunk;
    }

    const Mixer* mix_ = nullptr;
    bool initedSubsystem_ = false;
    bool opened_ = false;
    int freq_ = 0, channels_ = 0;
    Uint16 format_ = 0;
    std::vector<Voice> owner_;
    std::map<Voice, VoiceState> voices_;
    std::map<const AudioClip*, Converted> chunks_;
    Voice next_ = 1;
};
} // namespace

std::unique_ptr<AudioBackend> makeMixerAudioBackend(std::string& error) {
    auto backend = std::make_unique<MixerAudioBackend>();
    // On failure the partly opened backend is destroyed here, and its destructor releases whatever
    // open had acquired.
    if (!backend->open(error)) return nullptr;
    return backend;
}

} // namespace engine
