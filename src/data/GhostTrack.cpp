/*
 * Turns samples into a compact byte string, plays them back by step number, and carries the string
 * through JSON as base64. append writes a changed step at once but only counts repeated ones, so
 * the newest repeats live in _run until _flushRun writes them. at and fromJson decode by adding
 * differences forward from a zero sample, the same start append uses, so the three must change
 * together. at is const yet moves a shared reading position, so two threads must not call it on
 * one track at once.
 */
#include "data/GhostTrack.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace hopspire {

namespace {
// Byte codes: 0x00..0x7f repeat the step before (code + 1) times; 0x80 | pose starts a
// changed step, followed by the zigzag varints of the x and y bit differences.
constexpr std::uint8_t kChanged = 0x80;
// A repeat code has seven bits for the count less one, so 0x7f stands for 128 steps.
constexpr std::int64_t kMaxRun = 128;

// memcpy rather than std::bit_cast: the browser build's standard library has none.
std::uint32_t bits(float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}
float fromBits(std::uint32_t u) {
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}

// Seven bits per byte, lowest first, the top bit set while more follow: 300 becomes 0xac 0x02.
void putVarint(std::string& out, std::uint32_t v) {
    while (v >= 0x80) {
        out.push_back(static_cast<char>((v & 0x7f) | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<char>(v));
}

bool getVarint(const std::string& in, std::size_t& at, std::uint32_t& v) {
    v = 0;
    for (int shift = 0; shift <= 28; shift += 7) {
        if (at >= in.size()) return false;
        const auto b = static_cast<std::uint8_t>(in[at++]);
        // The fifth byte has room for bits 28 to 31 only; a larger value would overflow 32 bits or
        // ask for a sixth byte.
        if (shift == 28 && b > 0x0f) return false;
        v |= static_cast<std::uint32_t>(b & 0x7f) << shift;
        if (!(b & 0x80)) return true;
    }
    return false;
}

// Puts the sign in the lowest bit so that small steps either way stay short as varints: 1 becomes
// 2, -1 becomes 1, -2 becomes 3.
std::uint32_t zigzag(std::uint32_t diff) {
    const auto d = static_cast<std::int32_t>(diff);
    return (static_cast<std::uint32_t>(d) << 1) ^ static_cast<std::uint32_t>(d >> 31);
}
std::uint32_t unzigzag(std::uint32_t z) { return (z >> 1) ^ (0u - (z & 1)); }

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string toBase64(const std::string& in) {
    std::string out;
    out.reserve((in.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < in.size(); i += 3) {
        std::uint32_t n = static_cast<std::uint8_t>(in[i]) << 16;
        if (i + 1 < in.size()) n |= static_cast<std::uint8_t>(in[i + 1]) << 8;
        if (i + 2 < in.size()) n |= static_cast<std::uint8_t>(in[i + 2]);
        out.push_back(kBase64[(n >> 18) & 63]);
        out.push_back(kBase64[(n >> 12) & 63]);
        out.push_back(i + 1 < in.size() ? kBase64[(n >> 6) & 63] : '=');
        out.push_back(i + 2 < in.size() ? kBase64[n & 63] : '=');
    }
    return out;
}

std::optional<std::string> fromBase64(std::string_view in) {
    if (in.size() % 4 != 0) return std::nullopt;
    auto value = [](char c) -> int {
        // strchr also finds the closing zero of the table, so a zero character needs the extra
        // test on c.
        if (const char* p = std::strchr(kBase64, c); p && c) return static_cast<int>(p - kBase64);
        return -1;
    };
    std::string out;
    out.reserve(in.size() / 4 * 3);
    for (std::size_t i = 0; i < in.size(); i += 4) {
        const bool last = i + 4 == in.size();
        int v[4];
        int pad = 0;
        for (int k = 0; k < 4; ++k) {
            // Padding counts only in the last two places of the last group, and once it starts
            // nothing else may follow: "QQ==" passes, "QQ=Q" does not.
            if (in[i + k] == '=' && last && k >= 2) {
                v[k] = 0;
                ++pad;
            } else if (pad) {
                return std::nullopt;
            } else if ((v[k] = value(in[i + k])) < 0) {
                return std::nullopt;
            }
        }
        const std::uint32_t n = (v[0] << 18) | (v[1] << 12) | (v[2] << 6) | v[3];
        out.push_back(static_cast<char>(n >> 16));
        if (pad < 2) out.push_back(static_cast<char>((n >> 8) & 0xff));
        if (pad < 1) out.push_back(static_cast<char>(n & 0xff));
    }
    return out;
}
} // namespace

// A sprite that is not in the table gets index 0, the idle one.
std::uint8_t GhostTrack::pose(std::string_view sprite, bool facingLeft) {
    std::uint8_t index = 0;
    for (int i = 0; i < kPoseCount; ++i)
        if (sprite == kPoseSprites[i]) index = static_cast<std::uint8_t>(i);
    return static_cast<std::uint8_t>(index | (facingLeft ? 0x08 : 0));
}

const char* GhostTrack::poseSprite(std::uint8_t pose) {
    const int index = pose & 0x07;
    return kPoseSprites[index < kPoseCount ? index : 0];
}

// A run of 300 becomes 0x7f 0x7f 0x2b, that is 128 + 128 + 44. _steps stays as it is, because
// append has already counted these steps.
void GhostTrack::_flushRun() {
    while (_run > 0) {
        const std::int64_t n = std::min(_run, kMaxRun);
        _bytes.push_back(static_cast<char>(n - 1));
        _run -= n;
    }
}

void GhostTrack::append(const Sample& s) {
    // The first sample is written out even when it equals the default one, since a repeat code
    // needs a step before it.
    if (_steps > 0 && s == _last) {
        ++_run;
    } else {
        // The pending repeats belong before this change, so they must reach the bytes first.
        _flushRun();
        const Sample before = _steps > 0 ? _last : Sample{};
        _bytes.push_back(static_cast<char>(kChanged | (s.pose & 0x7f)));
        // Unsigned subtraction wraps, and the reader's addition wraps back to the exact bits. An
        // unchanged coordinate costs one zero byte; moving from 1.0 to the next float up gives a
        // difference of 1, stored as 2.
        putVarint(_bytes, zigzag(bits(s.x) - bits(before.x)));
        putVarint(_bytes, zigzag(bits(s.y) - bits(before.y)));
        _last = s;
    }
    ++_steps;
}

void GhostTrack::clear() { *this = GhostTrack(); }

std::optional<GhostTrack::Sample> GhostTrack::at(std::int64_t step) const {
    if (_steps == 0 || step < 0) return std::nullopt;
    if (step >= _steps) step = _steps - 1;
    // The run still open at the end is not in the bytes yet.
    if (step >= _steps - _run) return _last;
    // Differences can only be added up going forward, so a step behind the reading position means
    // decoding again from the first byte. All four fields go back together; -1 stands for before
    // step 0.
    if (step < _readStep) {
        _readAt = 0;
        _readStep = -1;
        _readRunLeft = 0;
        _read = Sample{};
    }
    while (_readStep < step) {
        if (_readRunLeft > 0) {
            // A run may be used in part: with 3 repeats left and the wanted step 1 ahead, one is
            // taken and 2 stay for the next call.
            const std::int64_t n = std::min(_readRunLeft, step - _readStep);
            _readStep += n;
            _readRunLeft -= n;
            continue;
        }
        if (_readAt >= _bytes.size()) return _last; // only the open run is left
        const auto code = static_cast<std::uint8_t>(_bytes[_readAt++]);
        if (code & kChanged) {
            std::uint32_t dx = 0, dy = 0;
            if (!getVarint(_bytes, _readAt, dx) || !getVarint(_bytes, _readAt, dy)) return std::nullopt;
            _read.pose = code & 0x7f;
            _read.x = fromBits(bits(_read.x) + unzigzag(dx));
            _read.y = fromBits(bits(_read.y) + unzigzag(dy));
            ++_readStep;
        } else {
            _readRunLeft = code + 1;
        }
    }
    return _read;
}

std::string GhostTrack::toJsonText() const {
    // Flushing a copy leaves the live track's run open, so saving in mid-climb does not split a
    // rest into extra codes.
    GhostTrack whole = *this;
    whole._flushRun();
    return nlohmann::json{{"schemaVersion", kSchemaVersion}, {"steps", whole._steps}, {"data", toBase64(whole._bytes)}}
        .dump();
}

std::optional<GhostTrack> GhostTrack::fromJson(std::string_view text, std::string& error) {
    // With exceptions off, a parse failure comes back as a discarded value.
    const auto j = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        error = "not a JSON object";
        return std::nullopt;
    }
    auto version = j.find("schemaVersion");
    auto steps = j.find("steps");
    auto data = j.find("data");
    if (version == j.end() || !version->is_number_integer() || version->get<std::int64_t>() != kSchemaVersion) {
        error = "ghost.schemaVersion is not " + std::to_string(kSchemaVersion);
        return std::nullopt;
    }
    if (steps == j.end() || !steps->is_number_integer() || steps->get<std::int64_t>() < 0) {
        error = "ghost.steps is not a count";
        return std::nullopt;
    }
    if (data == j.end() || !data->is_string()) {
        error = "ghost.data is not a text";
        return std::nullopt;
    }
    auto bytes = fromBase64(data->get<std::string>());
    if (!bytes) {
        error = "ghost.data is not base64";
        return std::nullopt;
    }
    // Walk the whole track once: every code whole, every pose known, the step count right.
    GhostTrack out;
    std::size_t at = 0;
    Sample s;
    while (at < bytes->size()) {
        const auto code = static_cast<std::uint8_t>((*bytes)[at++]);
        if (code & kChanged) {
            std::uint32_t dx = 0, dy = 0;
            // Besides the top bit, only the facing bit and a sprite index below 7 may be set: 0x8b
            // is sprite 3 facing left, while 0x87 and 0x90 are refused.
            if ((code & 0x07) >= kPoseCount || (code & 0x70) || !getVarint(*bytes, at, dx) ||
                !getVarint(*bytes, at, dy)) {
                error = "ghost.data is cut or holds an unknown pose at byte " + std::to_string(at);
                return std::nullopt;
            }
            s.pose = code & 0x7f;
            s.x = fromBits(bits(s.x) + unzigzag(dx));
            s.y = fromBits(bits(s.y) + unzigzag(dy));
            // Added differences can form any bit pattern, infinity and NaN included.
            if (!std::isfinite(s.x) || !std::isfinite(s.y)) {
                error = "ghost.data holds a position that is not a number";
                return std::nullopt;
            }
            // Rebuilding through append leaves a closing run open in _run, just as in recording,
            // so the loaded track can be continued.
            out.append(s);
        } else {
            if (out._steps == 0) {
                error = "ghost.data repeats a step before the first";
                return std::nullopt;
            }
            for (int i = 0; i <= code; ++i) out.append(s);
        }
        // One code adds at most 128 steps, so stopping here keeps a short text from growing far
        // past its stated count; the check below then refuses it.
        if (out._steps > steps->get<std::int64_t>()) break;
    }
    if (out._steps != steps->get<std::int64_t>()) {
        error = "ghost.data holds " + std::to_string(out._steps) + " steps, not " +
                std::to_string(steps->get<std::int64_t>());
        return std::nullopt;
    }
    return out;
}

} // namespace hopspire
