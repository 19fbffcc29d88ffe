#pragma once
#include <cstdint>
#include <vector>

namespace engine {

// Wholly opaque rows of a 32-bit picture written straight into a screen of the same colour
// layout, without SDL's per-call set-up: copied where the picture is drawn at its own size,
// stretched to the nearest pixel where it is drawn at another. The pixels are those SDL's
// software renderer writes for the same copy with no blending and no tint: the same sample
// for every screen pixel, and a screen without alpha gets its top byte cleared as SDL does.
class PixelBlit {
public:
    struct Pixels {
        const void* data = nullptr;
        int pitch = 0; // bytes from one row to the next
    };
    struct Target {
        void* data = nullptr;
        int pitch = 0;
        int w = 0, h = 0;
        bool alpha = true; // the screen keeps an alpha byte (else it is written as zero)
    };
    struct Rect {
        int x = 0, y = 0, w = 0, h = 0;
    };

    // `wide`: where the processor has them, eight pixels at a time from a window of sixteen
    // (off, one at a time: the same pixels).
    explicit PixelBlit(bool wide = true);

    // Copies the picture's rect `from` with its top left corner at (x, y), only where it falls
    // inside `clip` (which lies inside the target).
    static void copy(const Pixels& picture, Rect from, const Target& to, int x, int y, Rect clip);
    // Stretches the picture's rect `from` over the target's rect `onto`, which must lie inside
    // the target: false (nothing written) where it does not or a side is empty.
    bool stretch(const Pixels& picture, Rect from, const Target& to, Rect onto);
    // The same stretch blended over the screen by each pixel's alpha, as SDL blends a
    // nearest-pixel stretch (its integer arithmetic, to the byte), the colour first multiplied
    // by the tint (0xRRGGBB) as SDL's colour modulation does.
    bool stretchBlended(const Pixels& picture, Rect from, const Target& to, Rect onto, std::uint32_t tint = 0xffffff);

private:
    // The source column of every screen column (and the wide groups); false for a stretch
    // that cannot be drawn.
    bool mapColumns(Rect from, const Target& to, Rect onto);
    void gatherRow(const std::uint32_t* source, std::uint32_t* row, int n, std::uint32_t mask) const;

    bool wide_ = false;
    std::vector<std::uint32_t> columns_; // source column of each screen column, kept between calls
    // Eight screen columns at a time whose sources lie within sixteen from the first: that
    // first source, and each column's place among the sixteen (none where they do not fit).
    std::vector<std::int32_t> groupBase_;
    std::vector<std::int32_t> groupOffsets_;
};

} // namespace engine
