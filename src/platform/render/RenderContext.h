#pragma once
#include "platform/core/EngineSystem.h"
#include "platform/render/Renderer.h"

#include <algorithm>
#include <vector>

namespace engine {

// Something drawn in screen space over the world (a UI canvas); higher order draws later.
class ScreenPass {
public:
    virtual ~ScreenPass() = default;
    virtual int screenOrder() const { return 0; }
    virtual void drawScreen(Renderer& renderer) = 0;
};

// Meeting point of the renderer and what draws through it: the render system sets the
// frame's renderer here (null on frames that are not drawn), UI canvases register their
// screen passes, immediate-mode labels draw through `renderer` during onGUI.
class RenderContext : public EngineSystem {
public:
    Renderer* renderer = nullptr;

    void addPass(ScreenPass* pass) {
        if (std::find(passes_.begin(), passes_.end(), pass) == passes_.end()) passes_.push_back(pass);
    }
    void removePass(ScreenPass* pass) { std::erase(passes_, pass); }
    // The passes in drawing order (stable for equal orders).
    std::vector<ScreenPass*> orderedPasses() const {
        auto out = passes_;
        std::stable_sort(out.begin(), out.end(),
                         [](ScreenPass* a, ScreenPass* b) { return a->screenOrder() < b->screenOrder(); });
        return out;
    }

private:
    std::vector<ScreenPass*> passes_;
};

} // namespace engine
