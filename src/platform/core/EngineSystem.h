#pragma once

namespace engine {

class Engine;

// A service the frame loop drives (input, physics, rendering, audio, ...). Systems are
// owned by the engine and outlive every scene object, so components may talk to them
// until their own destruction.
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    // Start of a frame, before any hook: device events and scripted input arrive here.
    virtual void beginFrame(Engine&) {}
    // At the start of each physics step, before its fixedUpdates: input stamped with a time
    // within the frame takes effect at the step it falls in.
    virtual void beforePhysicsStep(Engine&) {}
    // After every component's fixedUpdate of one physics step.
    virtual void physicsStep(Engine&, float /*dt*/) {}
    // With the per-frame routines, after update (asset completions, tweens).
    virtual void perFrame(Engine&) {}
    // After lateUpdate: draw the frame.
    virtual void render(Engine&) {}
    // After onGUI: present, capture, flush.
    virtual void endFrame(Engine&) {}
};

} // namespace engine
