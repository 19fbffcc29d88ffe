#include "platform/render/PixelBlit.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define HOPSPIRE_WIDE_BLIT 1
#else
#define HOPSPIRE_WIDE_BLIT 0
#endif

namespace engine {

namespace {

std::uint32_t* rowOf(const PixelBlit::Target& t, int y) {
    return reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(t.data) + static_cast<std::ptrdiff_t>(y) * t.pitch);
}

const std::uint32_t* rowOf(const PixelBlit::Pixels& p, int y) {
    return reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(p.data) +
                                                  static_cast<std::ptrdiff_t>(y) * p.pitch);
}

// What SDL keeps of a pixel written to a screen without alpha: the colour bytes only.
constexpr std::uint32_t ColourBytes = 0x00ffffffu;
constexpr int WideGroup = 8;   // screen pixels a wide step writes
constexpr int WideWindow = 16; // source pixels it picks them from

#if HOPSPIRE_WIDE_BLIT
bool wideAvailable() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}

// Each group: sixteen source pixels loaded from its base, and every screen pixel picked out of
// the lower or upper eight by its place among them.
__attribute__((target("avx2"))) void gatherWide(const std::uint32_t* source, std::uint32_t* row, const std::int32_t* bases,
                                                const std::int32_t* offsets, int groups, std::uint32_t mask) {
    const __m256i keep = _mm256_set1_epi32(static_cast<int>(mask));
    const __m256i seven = _mm256_set1_epi32(7);
    for (int g = 0; g < groups; ++g) {
        if (bases[g] < 0) { // too far apart for one window
            for (int i = 0; i < WideGroup; ++i) row[g * WideGroup + i] = source[offsets[g * WideGroup + i]] & mask;
            continue;
        }
        const std::uint32_t* w = source + bases[g];
        const __m256i at = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(offsets + g * WideGroup));
        const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w));
        const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w + WideGroup));
        const __m256i fromLow = _mm256_permutevar8x32_epi32(low, at);
        const __m256i fromHigh = _mm256_permutevar8x32_epi32(high, at);
        const __m256i pixels = _mm256_blendv_epi8(fromLow, fromHigh, _mm256_cmpgt_epi32(at, seven));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + g * WideGroup), _mm256_and_si256(pixels, keep));
    }
}
#else
bool wideAvailable() { return false; }
#endif

} // namespace

PixelBlit::PixelBlit(bool wide) : wide_(wide && wideAvailable()) {}

void PixelBlit::copy(const Pixels& picture, Rect from, const Target& to, int x, int y, Rect clip) {
    const int x0 = std::max(x, clip.x), x1 = std::min(x + from.w, clip.x + clip.w);
    const int y0 = std::max(y, clip.y), y1 = std::min(y + from.h, clip.y + clip.h);
    if (x0 >= x1 || y0 >= y1) return;
    const int n = x1 - x0;
    for (int row = y0; row < y1; ++row) {
        const std::uint32_t* s = rowOf(picture, from.y + row - y) + from.x + (x0 - x);
        std::uint32_t* d = rowOf(to, row) + x0;
        if (to.alpha) {
            std::memcpy(d, s, static_cast<std::size_t>(n) * 4);
        } else {
            for (int i = 0; i < n; ++i) d[i] = s[i] & ColourBytes;
        }
    }
}

void PixelBlit::gatherRow(const std::uint32_t* source, std::uint32_t* row, int n, std::uint32_t mask) const {
    const std::uint32_t* cols = columns_.data();
    int done = 0;
#if HOPSPIRE_WIDE_BLIT
    if (wide_) {
        const int groups = static_cast<int>(groupBase_.size());
        gatherWide(source, row, groupBase_.data(), groupOffsets_.data(), groups, mask);
        done = groups * WideGroup;
    }
#endif
    for (int i = done; i < n; ++i) row[i] = source[cols[i]] & mask;
}

// SDL's nearest stretch walks the source in 16.16 fixed point from half a step in: screen
// pixel i takes source pixel (step / 2 + i * step) >> 16, step = (source << 16) / screen, the
// same across and down.
bool PixelBlit::mapColumns(Rect from, const Target& to, Rect onto) {
    if (from.w <= 0 || from.h <= 0 || onto.w <= 0 || onto.h <= 0) return false;
    if (onto.x < 0 || onto.y < 0 || onto.x + onto.w > to.w || onto.y + onto.h > to.h) return false;
    const std::uint32_t stepX = (static_cast<std::uint32_t>(from.w) << 16) / static_cast<std::uint32_t>(onto.w);
    columns_.resize(static_cast<std::size_t>(onto.w));
    std::uint32_t pos = stepX / 2;
    for (int i = 0; i < onto.w; ++i, pos += stepX) columns_[i] = static_cast<std::uint32_t>(from.x) + (pos >> 16);
    groupBase_.clear();
    groupOffsets_.clear();
    if (wide_) {
        // A group's window stays inside the source rect's row, so no load reaches past it.
        const int end = from.x + from.w;
        for (int g = 0; (g + 1) * WideGroup <= onto.w; ++g) {
            const int base = static_cast<int>(columns_[g * WideGroup]);
            const bool fits =
                static_cast<int>(columns_[g * WideGroup + WideGroup - 1]) - base < WideWindow && base + WideWindow <= end;
            groupBase_.push_back(fits ? base : -1);
            for (int i = 0; i < WideGroup; ++i)
                groupOffsets_.push_back(static_cast<std::int32_t>(columns_[g * WideGroup + i]) - (fits ? base : 0));
        }
    }
    return true;
}

// Screen rows that take the source row of the row above are copies of it.
bool PixelBlit::stretch(const Pixels& picture, Rect from, const Target& to, Rect onto) {
    if (!mapColumns(from, to, onto)) return false;
    const std::uint32_t stepY = (static_cast<std::uint32_t>(from.h) << 16) / static_cast<std::uint32_t>(onto.h);
    const std::uint32_t mask = to.alpha ? 0xffffffffu : ColourBytes;
    const int n = onto.w;
    int lastSource = -1;
    const std::uint32_t* lastRow = nullptr;
    std::uint32_t pos = stepY / 2;
    for (int row = 0; row < onto.h; ++row, pos += stepY) {
        const int source = from.y + static_cast<int>(pos >> 16);
        std::uint32_t* d = rowOf(to, onto.y + row) + onto.x;
        if (source == lastSource) {
            std::memcpy(d, lastRow, static_cast<std::size_t>(n) * 4);
            continue;
        }
        gatherRow(rowOf(picture, source), d, n, mask);
        lastSource = source;
        lastRow = d;
    }
    return true;
}

// SDL's blend of a stretched copy: each channel multiplied by the tint's and then by the
// alpha (c * m / 255), then d = s + (255 - a) * d / 255 for each channel (alpha too, where the
// screen keeps it). A clear pixel leaves the screen as it is and an opaque one replaces it,
// exactly so.
bool PixelBlit::stretchBlended(const Pixels& picture, Rect from, const Target& to, Rect onto, std::uint32_t tint) {
    if (!mapColumns(from, to, onto)) return false;
    const bool tinted = (tint & ColourBytes) != ColourBytes;
    const std::uint32_t tintOf[3] = {tint & 0xff, (tint >> 8) & 0xff, (tint >> 16) & 0xff};
    auto modulate = [&](std::uint32_t p) {
        if (!tinted) return p;
        std::uint32_t out = p & 0xff000000u;
        for (int c = 0, shift = 0; c < 3; ++c, shift += 8) out |= (((p >> shift) & 0xff) * tintOf[c] / 255) << shift;
        return out;
    };
    const std::uint32_t stepY = (static_cast<std::uint32_t>(from.h) << 16) / static_cast<std::uint32_t>(onto.h);
    const std::uint32_t mask = to.alpha ? 0xffffffffu : ColourBytes;
    const std::uint32_t* cols = columns_.data();
    const bool alpha = to.alpha;
    std::uint32_t pos = stepY / 2;
    for (int row = 0; row < onto.h; ++row, pos += stepY) {
        const std::uint32_t* s = rowOf(picture, from.y + static_cast<int>(pos >> 16));
        std::uint32_t* d = rowOf(to, onto.y + row) + onto.x;
        for (int i = 0; i < onto.w; ++i) {
            const std::uint32_t p = modulate(s[cols[i]]);
            const std::uint32_t a = p >> 24;
            if (a == 0) {
                d[i] &= mask;
                continue;
            }
            if (a == 255) {
                d[i] = p & mask;
                continue;
            }
            const std::uint32_t q = d[i], keep = 255 - a;
            auto channel = [&](int shift) {
                const std::uint32_t sc = ((p >> shift) & 0xff) * a / 255;
                return (sc + keep * ((q >> shift) & 0xff) / 255) << shift;
            };
            std::uint32_t out = channel(16) | channel(8) | channel(0);
            if (alpha) out |= (a + keep * (q >> 24) / 255) << 24;
            d[i] = out;
        }
    }
    return true;
}

} // namespace engine
