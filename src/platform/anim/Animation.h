#pragma once
#include "platform/anim/AnimationClip.h"
#include "platform/core/Component.h"
#include "platform/core/Fields.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

// Plays named clips on its object without a state machine: a default clip, Play(name),
// isPlaying. A clip's events (one at its end, typically) go to the AnimationEventReceiver
// components of this object. A clip that does not loop stops at its end and leaves its
// last values in place. Advances in update with the frame's game time.
class Animation : public Component {
public:
    std::string asset;            // catalog address of an "animation" asset with the clips
    std::string clip;             // the default clip
    bool playAutomatically = true; // play the default clip when the component starts

    static void describe(Fields<Animation>& f) {
        f("asset", &Animation::asset);
        f("clip", &Animation::clip);
        f("playAutomatically", &Animation::playAutomatically);
    }

    void addClip(std::shared_ptr<const AnimationClip> clip, std::string name = {});
    const AnimationClip* findClip(std::string_view name) const;

    // Plays the default clip. A clip that is already playing goes on without rewinding.
    bool Play();
    // False (and an error line) when there is no such clip.
    bool Play(std::string_view name);
    // Starts the clip again from its beginning, even if it is playing.
    bool Rewind(std::string_view name);
    void Stop();
    bool isPlaying() const { return playing_ != nullptr; }
    bool IsPlaying(std::string_view name) const { return playing_ && playingName_ == name; }
    const std::string& playingClip() const { return playingName_; }
    float time() const { return time_; }

    void awake() override;
    void start() override;
    void update(float dt) override;

private:
    void loadClips();
    std::map<std::string, std::shared_ptr<const AnimationClip>, std::less<>> clips_;
    const AnimationClip* playing_ = nullptr;
    std::string playingName_;
    float time_ = 0;
    float lastSampled_ = -1; // time of the last sample, before the start when none yet
    bool loaded_ = false;
};

} // namespace engine
