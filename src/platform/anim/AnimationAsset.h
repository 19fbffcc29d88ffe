#pragma once
#include "platform/anim/AnimationClip.h"
#include "platform/anim/AnimatorController.h"
#include "platform/assets/Asset.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

// Where a clip or a state starts "before" its first update, so events and exit times at 0
// are reached at once.
inline constexpr float ClipBeforeStart = -1e-6f;

class AssetLoader;

// What an "animation" file holds: named clips and, when it has states, a state machine
// over them.
// {"clips": {"<name>": {"length", "loop", "curves": [{"path", "property", "keys": [[t, v]...]}],
//                       "events": [{"time", "function"}]}},
//  "parameters": [{"name", "type": "Float|Int|Bool|Trigger", "default"}],
//  "defaultState": "<state>",
//  "states": [{"name", "clip", "speed", "loop", "behaviours": [{"type", "fields": {...}}],
//              "transitions": [{"to", "conditions": [{"parameter", "mode", "threshold"}],
//                               "hasExitTime", "exitTime", "duration"}]}],
//  "anyStateTransitions": [{"to", "conditions", "hasExitTime", "exitTime", "duration",
//                           "canTransitionToSelf"}]}
// Modes: If, IfNot (bools, triggers), Greater, Less (floats, ints), Equals, NotEqual (ints).
struct AnimationAsset : Asset {
    std::map<std::string, std::shared_ptr<const AnimationClip>> clips;
    std::shared_ptr<const AnimatorController> controller; // null when the file has no states

    // Null with the reason ("<json path>: <why>") in `error` when the text is not valid.
    static std::shared_ptr<AnimationAsset> fromJson(std::string_view text, std::string& error);
};

// Registers the kind "animation" with the loader.
void registerAnimationAssets(AssetLoader& loader);

} // namespace engine
