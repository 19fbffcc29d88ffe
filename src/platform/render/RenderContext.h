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
    // The passes in drawing order (stable for equal orders), valid until the next call. Sorted
    // by insertion into a kept list: a handful of passes, and a steady frame allocates nothing.
    const std::vector<ScreenPass*>& orderedPasses() const {
        ordered_.assign(passes_.begin(), passes_.end());
        for (std::size_t i = 1; i < ordered_.size(); ++i) {
            ScreenPass* pass = ordered_[i];
            const int order = pass->screenOrder();
            std::size_t j = i;
            for (; j > 0 && ordered_[j - 1]->screenOrder() > order; --j) ordered_[j] = ordered_[j - 1];
            ordered_[j] = pass;
        }
        return ordered_;
    }

private:
    std::vector<ScreenPass*> passes_;
    mutable std::vector<ScreenPass*> ordered_;
};

} // namespace engine
