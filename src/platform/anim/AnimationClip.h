#pragma once
#include <string>
#include <vector>

namespace engine {

class SceneObject;

// Keyframed properties of an object tree over time. Float curves interpolate linearly,
// string curves (sprites) hold each key until the next. A curve drives the named property
// of the first Animatable component that accepts it on the object at `path` (relative to
// the animated object, "" for the object itself).
struct AnimationClip {
    struct FloatKey {
        float time;
        float value;
    };
    struct StringKey {
        float time;
        std::string value;
    };
    struct Curve {
        std::string path;
        std::string property;
        std::vector<FloatKey> floats;   // sorted by time
        std::vector<StringKey> strings; // sorted by time; a curve has one kind only
    };
    struct Event {
        float time;
        std::string function;
    };

    std::string name;
    float length = 0; // seconds
    bool loop = false;
    std::vector<Curve> curves;
    std::vector<Event> events; // sorted by time

    // Applies every curve at `time` (clamped to the clip).
    void sample(SceneObject& root, float time) const;
    // Names of the events with from < time <= to, in time order.
    std::vector<std::string> eventsBetween(float from, float to) const;

    static float floatAt(const std::vector<FloatKey>& keys, float time);
    static const std::string* stringAt(const std::vector<StringKey>& keys, float time);
};

// Hands each event name to every AnimationEventReceiver on `object`; an event nobody hears
// is an error line.
void dispatchAnimationEvent(SceneObject& object, const std::string& name);

} // namespace engine
