/*
 * Keeps sprites in per-row lists indexed from base_, so rows may be negative. file() turns bounds
 * into a row range and moves a sprite only when that range changes. The range, rowless flag and
 * dirty slot live in the sprite, so unfile() visits just its own lists. Marked sprites wait in
 * dirty_ until takeDirty() hands them over; forget() clears both places because the lists hold
 * bare pointers.
 */
#include "platform/render/SpriteGrid.h"

#include "platform/render/ParticleSystem.h"

namespace engine {

SpriteGrid::SpriteGrid(float rowHeight) : rowHeight_(rowHeight > 0 ? rowHeight : 1) {}

void SpriteGrid::grow(int first, int last) {
    if (rows_.empty()) {
        base_ = first;
        rows_.resize(static_cast<std::size_t>(last - first + 1));
        return;
    }
    // With base_ 3 and first 1, two empty rows go in front, and row 3 moves to index 2.
    if (first < base_) {
        rows_.insert(rows_.begin(), static_cast<std::size_t>(base_ - first), {});
        base_ = first;
    }
    if (last >= base_ + static_cast<int>(rows_.size())) rows_.resize(static_cast<std::size_t>(last - base_ + 1));
}

void SpriteGrid::drop(std::vector<SpriteRenderer*>& list, SpriteRenderer* sprite) {
    auto it = std::find(list.begin(), list.end(), sprite);
    if (it == list.end()) return;
    *it = list.back();
    list.pop_back();
}

void SpriteGrid::file(SpriteRenderer& s, float bottom, float top) {
    const float first = std::floor(bottom / rowHeight_), last = std::floor(top / rowHeight_);
    // bounds that are not numbers, reach too far or over too many rows go without a row
    const bool rowless = !(first >= -RowLimit && last < RowLimit && first <= last && last - first < MaxRowsSpanned);
    if (rowless) {
        if (s.gridRowless_) return;
        unfile(s);
        s.gridRowless_ = true;
        rowless_.push_back(&s);
        return;
    }
    // Rows 10 high and bounds 5 to 25 give rows 0 to 2.
    const int r0 = static_cast<int>(first), r1 = static_cast<int>(last);
    if (!s.gridRowless_ && s.gridFirstRow_ == r0 && s.gridLastRow_ == r1) return;
    unfile(s);
    grow(r0, r1);
    for (int r = r0; r <= r1; ++r) row(r).push_back(&s);
    s.gridFirstRow_ = r0;
    s.gridLastRow_ = r1;
}

void SpriteGrid::unfile(SpriteRenderer& s) {
    if (s.gridRowless_) {
        drop(rowless_, &s);
        s.gridRowless_ = false;
    }
    // The empty range 0 to -1 set below makes a repeated call do nothing.
    for (int r = s.gridFirstRow_; r <= s.gridLastRow_; ++r) drop(row(r), &s);
    s.gridFirstRow_ = 0;
    s.gridLastRow_ = -1;
}

void SpriteGrid::markDirty(SpriteRenderer& s) {
    if (s.gridDirtySlot_ >= 0) return;
    s.gridDirtySlot_ = static_cast<int>(dirty_.size());
    dirty_.push_back(&s);
}

void SpriteGrid::takeDirty(std::vector<SpriteRenderer*>& into) {
    // The vectors trade storage, so capacity is reused.
    into.swap(dirty_);
    dirty_.clear();
    for (SpriteRenderer* s : into) s->gridDirtySlot_ = -1;
}

void SpriteGrid::forget(SpriteRenderer& s) {
    unfile(s);
    if (s.gridDirtySlot_ >= 0) {
        SpriteRenderer* last = dirty_.back();
        dirty_[static_cast<std::size_t>(s.gridDirtySlot_)] = last;
        last->gridDirtySlot_ = s.gridDirtySlot_;
        dirty_.pop_back();
        // Must follow the slot update above, which rewrites this sprite's own slot when it is the
        // last entry.
        s.gridDirtySlot_ = -1;
    }
    --sprites;
}

void SpriteGrid::forget(ParticleSystem& system) { std::erase(particles_, &system); }

} // namespace engine
