#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace engine {
class SceneObject;
}

namespace hopspire {

// Where the gameplay components reach pieces that are not part of this build yet: the
// audio manager's effect player and the animation system. Each hook is empty until the
// piece that owns it fills it in; an empty hook means the sound or animation is skipped.
struct GameplayHooks {
    // The effect player of the audio manager.
    static inline std::function<void(const std::string& clip)> playEffectOnce;
    static inline std::function<void(const std::string& clip, bool loop)> playEffect;
    static inline std::function<void()> stopEffect;

    // A bool parameter of the animator found among `owner`'s children.
    static inline std::function<void(engine::SceneObject& owner, std::string_view param, bool value)>
        setAnimatorBool;
    // Plays the default clip of the clip animation found among `owner`'s children.
    static inline std::function<void(engine::SceneObject& owner)> playDefaultClip;

    static void effectOnce(const std::string& clip) {
        if (playEffectOnce) playEffectOnce(clip);
    }
    static void effect(const std::string& clip, bool loop) {
        if (playEffect) playEffect(clip, loop);
    }
    static void effectStop() {
        if (stopEffect) stopEffect();
    }
};

} // namespace hopspire
