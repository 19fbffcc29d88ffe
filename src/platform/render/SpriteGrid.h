#pragma once
#include "platform/render/SpriteRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace engine {

class ParticleSystem;

// The world's sprites filed by the rows of world height their bounds reach into, so a frame
// looks at the sprites near the camera, however tall the world is. A sprite is filed again
// only when it was marked (its transform, render offset or drawing settings changed). Sprites
// of no sensible row (too tall, too far, not a number) are looked at every time. Particle
// systems, a handful, are kept in a list.
//
// Sprites and particle systems hold the grid they are in (shared), and leave it as they go.
class SpriteGrid {
public:
    explicit SpriteGrid(float rowHeight);
    SpriteGrid(const SpriteGrid&) = delete;
    SpriteGrid& operator=(const SpriteGrid&) = delete;

    float rowHeight() const { return rowHeight_; }

    // Files the sprite under every row [bottom, top] of world y reaches (where it was filed
    // before, it moves).
    void file(SpriteRenderer& sprite, float bottom, float top);
    // Takes the sprite out of the rows (it has nothing to draw).
    void unfile(SpriteRenderer& sprite);
    // Visits each sprite filed in a row that [bottom, top] touches, and every one filed
    // without a row, once each.
    template <class Visit>
    void forEachNear(float bottom, float top, Visit&& visit);

    // The sprite's bounds may have changed: it is looked at before the next drawing.
    void markDirty(SpriteRenderer& sprite);
    // The marked sprites, handed over (the list starts again empty).
    void takeDirty(std::vector<SpriteRenderer*>& into);

    void add(ParticleSystem& system) { particles_.push_back(&system); }
    const std::vector<ParticleSystem*>& particles() const { return particles_; }
    // Counted by whoever fills the grid; sprites not looked at in a frame are this less those seen.
    int sprites = 0;

    void forget(SpriteRenderer& sprite);
    void forget(ParticleSystem& system);

private:
    static constexpr int RowLimit = 1 << 15; // rows from -RowLimit to RowLimit - 1
    static constexpr int MaxRowsSpanned = 64;
    std::vector<SpriteRenderer*>& row(int r) { return rows_[static_cast<std::size_t>(r - base_)]; }
    void grow(int first, int last);
    static void drop(std::vector<SpriteRenderer*>& list, SpriteRenderer* sprite);

    float rowHeight_;
    int base_ = 0; // row index of rows_[0]
    std::vector<std::vector<SpriteRenderer*>> rows_;
    std::vector<SpriteRenderer*> rowless_;
    std::vector<SpriteRenderer*> dirty_;
    std::vector<ParticleSystem*> particles_;
    std::uint32_t visit_ = 0;
};

} // namespace engine

namespace engine {

template <class Visit>
void SpriteGrid::forEachNear(float bottom, float top, Visit&& visit) {
    const std::uint32_t stamp = ++visit_;
    if (!rows_.empty() && bottom <= top) {
        const float lowest = static_cast<float>(base_);
        const float highest = static_cast<float>(base_ + static_cast<int>(rows_.size()) - 1);
        const float from = std::max(std::floor(bottom / rowHeight_), lowest);
        const float to = std::min(std::floor(top / rowHeight_), highest);
        for (int r = static_cast<int>(from); from <= to && r <= static_cast<int>(to); ++r)
            for (SpriteRenderer* s : row(r))
                if (s->gridVisit_ != stamp) {
                    s->gridVisit_ = stamp;
                    visit(*s);
                }
    }
    for (SpriteRenderer* s : rowless_) visit(*s);
}

} // namespace engine
