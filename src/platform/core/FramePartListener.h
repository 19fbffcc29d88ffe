#pragma once

namespace engine {

class EngineSystem;

// The parts of one frame in the order the engine runs them.
enum class FramePart {
    Input,       // the systems' beginFrame
    Starts,      // start of components new this frame
    Physics,     // the fixed steps: fixedUpdate and the physics system
    Update,
    Routines,
    PerFrame,    // one system's perFrame (asset completions, tweens, audio, services)
    LateUpdate,
    Drawing,     // the systems' render
    Gui,
    Present,     // the systems' endFrame
    Destroys,    // the destroys deferred to the frame's end
    Count
};

// Told as a frame goes from one part to the next (`system` names the system of a PerFrame
// part, null otherwise). The engine reads no clock for it: a window run that wants to know
// where its frames go times the parts itself.
class FramePartListener {
public:
    virtual ~FramePartListener() = default;
    virtual void enterPart(FramePart part, const EngineSystem* system) = 0;
    // The frame's last part has ended.
    virtual void frameDone() = 0;
};

} // namespace engine
