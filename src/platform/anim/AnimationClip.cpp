/*
 * Evaluates keyframe curves at one moment and hands the results to components in an object tree.
 * sample() resolves each curve's path from the animated object, reads the value through floatAt or
 * stringAt and offers it to the target's components. Events take a separate route: eventsBetween
 * only collects names, and the caller passes them on to dispatchAnimationEvent.
 */
#include "platform/anim/AnimationClip.h"

#include "platform/anim/AnimationEventReceiver.h"
#include "platform/core/Animatable.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

#include <algorithm>

namespace engine {

float AnimationClip::floatAt(const std::vector<FloatKey>& keys, float time) {
    if (keys.empty()) return 0;
    if (time <= keys.front().time) return keys.front().value;
    if (time >= keys.back().time) return keys.back().value;
    // The returns above leave a time between the first and the last key, so hi has a key before
    // it. Keys (0, 10) and (2, 20) at time 0.5 give k = 0.25 and the value 12.5.
    auto hi = std::upper_bound(keys.begin(), keys.end(), time, [](float t, const FloatKey& k) { return t < k.time; });
    auto lo = hi - 1;
    float span = hi->time - lo->time;
    if (span <= 0) return hi->value;
    float k = (time - lo->time) / span;
    return lo->value + (hi->value - lo->value) * k;
}

const std::string* AnimationClip::stringAt(const std::vector<StringKey>& keys, float time) {
    if (keys.empty()) return nullptr;
    const std::string* value = &keys.front().value;
    for (const auto& k : keys) {
        if (k.time > time) break;
        value = &k.value;
    }
    return value;
}

void AnimationClip::sample(SceneObject& root, float time) const {
    time = std::clamp(time, 0.0f, std::max(0.0f, length));
    for (const Curve& c : curves) {
        SceneObject* target = c.path.empty() ? &root : root.find(c.path);
        if (!target) continue;
        bool isString = !c.strings.empty();
        float f = isString ? 0 : floatAt(c.floats, time);
        const std::string* s = isString ? stringAt(c.strings, time) : nullptr;
        for (const auto& comp : target->components()) {
            Animatable* a = comp->animatable();
            if (!a || !comp->alive()) continue;
            // The first component that takes the property ends the search. s is set for a string
            // curve, as stringAt returns null only for an empty list.
            if (isString ? a->setAnimatedString(c.property, *s) : a->setAnimatedFloat(c.property, f)) break;
        }
    }
}

std::vector<std::string> AnimationClip::eventsBetween(float from, float to) const {
    std::vector<std::string> out;
    // Open at `from` and closed at `to`, so calls that continue where the last one ended report an
    // event once.
    for (const Event& e : events)
        if (e.time > from && e.time <= to) out.push_back(e.function);
    return out;
}

void dispatchAnimationEvent(SceneObject& object, const std::string& name) {
    bool heard = false;
    // Collect first: a handler may add or remove components.
    std::vector<Ref<Component>> receivers;
    for (const auto& comp : object.components())
        if (dynamic_cast<AnimationEventReceiver*>(comp.get())) receivers.emplace_back(comp.get());
    for (auto& r : receivers) {
        // Checked again at its turn, since an earlier handler may have removed or disabled it.
        Component* c = r.get();
        if (!c || !c->enabled()) continue;
        dynamic_cast<AnimationEventReceiver*>(c)->onAnimationEvent(name);
        heard = true;
    }
    if (!heard) Log::error("animation event \"" + name + "\" has no receiver on \"" + object.path() + "\"");
}

} // namespace engine
