/*
 * Simulates playback without a device: each voice is a clip length and a position that advance
 * moves by the frame's time. A voice exists in the map exactly as long as it is alive, so ending
 * or stopping one erases it, and calls with an unknown id do nothing or report a stopped voice.
 */
#include "platform/audio/AudioBackend.h"
#include "platform/audio/AudioClip.h"

#include <cmath>
#include <map>

namespace engine {

namespace {
class SilentAudioBackend : public AudioBackend {
public:
    const char* name() const override { return "silent"; }

    Voice start(const std::shared_ptr<const AudioClip>& clip, bool loop, float) override {
        if (!clip) return -1;
        Voice v = next_++;
        // Position 0, not paused, and fresh, so the first advance leaves it in place.
        voices_[v] = {clip->length, 0, loop, false, true};
        return v;
    }
    void stop(Voice v) override { voices_.erase(v); }
    void pause(Voice v) override {
        if (auto* s = find(v)) s->paused = true;
    }
    void resume(Voice v) override {
        if (auto* s = find(v)) s->paused = false;
    }
    void setGain(Voice, float) override {}
    void setLoop(Voice v, bool loop) override {
        if (auto* s = find(v)) s->loop = loop;
    }
    bool playing(Voice v) const override {
        auto it = voices_.find(v);
        return it != voices_.end() && !it->second.paused;
    }
    bool alive(Voice v) const override { return voices_.count(v) != 0; }
    float position(Voice v) const override {
        auto it = voices_.find(v);
        return it == voices_.end() ? 0.0f : it->second.position;
    }

    void advance(float dt) override {
        for (auto it = voices_.begin(); it != voices_.end();) {
            State& s = it->second;
            // A voice started during this frame starts counting with the next one.
            if (s.fresh) {
                s.fresh = false;
                ++it;
                continue;
            }
            // A paused voice keeps its position, and a zero or negative step moves nothing.
            if (!s.paused && dt > 0) s.position += dt;
            if (s.position >= s.length) {
                // A loop carries the overshoot along: length 2, position 1.9 and a step of 0.3
                // give 2.2, which wraps to 0.2. A looping clip of zero length is erased instead,
                // as fmod by zero yields no number.
                if (s.loop && s.length > 0) {
                    s.position = std::fmod(s.position, s.length);
                } else {
                    // erase returns the next entry, so the increment below must be skipped.
                    it = voices_.erase(it);
                    continue;
                }
            }
            ++it;
        }
    }

private:
    struct State {
        float length;
        float position;
        bool loop;
        bool paused;
        bool fresh;
    };
    State* find(Voice v) {
        auto it = voices_.find(v);
        return it == voices_.end() ? nullptr : &it->second;
    }
    std::map<Voice, State> voices_;
    Voice next_ = 1;
};
} // namespace

std::unique_ptr<AudioBackend> makeSilentAudioBackend() { return std::make_unique<SilentAudioBackend>(); }

} // namespace engine
