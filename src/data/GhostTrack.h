#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace hopspire {

// The frog of one climb at every physics step the play clock counted: position and pose,
// exactly (every bit of the floats). Stored delta-coded: each step is the difference of the
// floats' bit patterns from the step before, zigzag varints, and a run of unchanged steps
// (the frog at rest) is one byte per 128 steps.
class GhostTrack {
public:
    static constexpr std::int32_t kSchemaVersion = 1;
    // Pose: a frog sprite (below kPoseCount) and whether it faces left.
    static constexpr int kPoseCount = 7;
    static constexpr const char* kPoseSprites[kPoseCount] = {"frog/idle",        "frog/idle_bored1", "frog/idle_bored2",
                                                             "frog/charge",      "frog/jump",        "frog/fall",
                                                             "frog/land"};
    struct Sample {
        float x = 0;
        float y = 0;
        std::uint8_t pose = 0; // sprite index | 0x08 when facing left
        bool operator==(const Sample&) const = default;
    };
    static std::uint8_t pose(std::string_view sprite, bool facingLeft);
    static const char* poseSprite(std::uint8_t pose);
    static bool poseFacesLeft(std::uint8_t pose) { return (pose & 0x08) != 0; }

    void append(const Sample& s);
    void clear();
    std::int64_t steps() const { return _steps; }
    bool empty() const { return _steps == 0; }
    // The sample of step `step` (0 = the first the clock counted); the last one past the end.
    // Steps are read in order, so playing the track forward costs a few bytes per step.
    std::optional<Sample> at(std::int64_t step) const;
    // The coded bytes.
    const std::string& bytes() const { return _bytes; }

    // {"schemaVersion", "steps", "data": base64 of the bytes}.
    std::string toJsonText() const;
    // Nothing (and `error` says why) when the text is not a whole, valid track.
    static std::optional<GhostTrack> fromJson(std::string_view text, std::string& error);

private:
    void _flushRun();

    std::string _bytes;
    std::int64_t _steps = 0;
    Sample _last;
    // Unchanged steps not yet written.
    std::int64_t _run = 0;

    // Reading position, so that at() forward is cheap.
    mutable std::size_t _readAt = 0;
    mutable std::int64_t _readStep = -1;
    mutable std::int64_t _readRunLeft = 0;
    mutable Sample _read;
};

} // namespace hopspire
