#include "SoundSynth.h"

#include "core/TAudio.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

using hopspire::sounds::Clip;

std::uint32_t le32(const std::string& s, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(s[at + i]);
    return v;
}
std::uint16_t le16(const std::string& s, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(s[at]) |
                                      (static_cast<unsigned char>(s[at + 1]) << 8));
}

std::string readFile(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

TEST(SoundGen, MakesTheSevenClipsByteForByteTheSameEachRun) {
    const auto first = hopspire::sounds::generateAll();
    const auto second = hopspire::sounds::generateAll();
    const std::string tags[] = {hopspire::TAudio::main,     hopspire::TAudio::jump,     hopspire::TAudio::storage,
                                hopspire::TAudio::storageKeep, hopspire::TAudio::uiClick, hopspire::TAudio::savePoint,
                                hopspire::TAudio::liftRun};
    ASSERT_EQ(first.size(), std::size(tags));
    ASSERT_EQ(second.size(), std::size(tags));
    for (std::size_t i = 0; i < first.size(); ++i) {
        SCOPED_TRACE(tags[i]);
        EXPECT_EQ(first[i].tag, tags[i]);
        EXPECT_FALSE(first[i].samples.empty());
        EXPECT_EQ(hopspire::sounds::toWav(first[i]), hopspire::sounds::toWav(second[i]));
    }
}

// The shipped clips are what the generator makes today: a change to the synthesis without
// regenerating the files is caught here.
TEST(SoundGen, CommittedClipsMatchTheGenerator) {
    for (const Clip& clip : hopspire::sounds::generateAll()) {
        SCOPED_TRACE(clip.tag);
        const auto file = std::filesystem::path(HOPSPIRE_ASSETS_DIR) / "sounds" / (clip.tag + ".wav");
        ASSERT_TRUE(std::filesystem::exists(file)) << file;
        EXPECT_TRUE(readFile(file) == hopspire::sounds::toWav(clip)) << "regenerate with gen_sounds";
    }
}

TEST(SoundGen, WavHeaderDescribesMono16BitPcm) {
    const Clip clip = hopspire::sounds::generate(hopspire::TAudio::uiClick);
    const std::string wav = hopspire::sounds::toWav(clip);
    ASSERT_EQ(wav.size(), 44 + clip.samples.size() * 2);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    EXPECT_EQ(le32(wav, 4), wav.size() - 8);
    EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(le32(wav, 16), 16u);
    EXPECT_EQ(le16(wav, 20), 1);  // PCM
    EXPECT_EQ(le16(wav, 22), 1);  // mono
    EXPECT_EQ(le32(wav, 24), 22050u);
    EXPECT_EQ(le32(wav, 28), 44100u);
    EXPECT_EQ(le16(wav, 32), 2);
    EXPECT_EQ(le16(wav, 34), 16);
    EXPECT_EQ(wav.substr(36, 4), "data");
    EXPECT_EQ(le32(wav, 40), clip.samples.size() * 2);
    // Samples are little endian, in order.
    EXPECT_EQ(static_cast<std::int16_t>(le16(wav, 44 + 2 * 100)), clip.samples[100]);
}

TEST(SoundGen, MusicIsAtLeastTwentySecondsAndStaysSmall) {
    const Clip music = hopspire::sounds::generate(hopspire::TAudio::main);
    EXPECT_TRUE(music.loops);
    EXPECT_GE(music.seconds(), 20.0);
    EXPECT_LT(hopspire::sounds::toWav(music).size(), 1'000'000u);
}

// A looping clip played back to back must not click where the end meets the start: the
// step across the seam looks like the steps right before and after it. (A tail cut off at
// the end, or a tone stopped mid-cycle, makes a step many times larger.)
TEST(SoundGen, LoopsJoinSmoothlyAtTheSeam) {
    const struct {
        std::string tag;
        double maxSeconds;
    } loops[] = {{hopspire::TAudio::main, 30.0},
                 {hopspire::TAudio::storageKeep, 1.0},
                 {hopspire::TAudio::liftRun, 2.0}};
    for (const auto& c : loops) {
        SCOPED_TRACE(c.tag);
        const Clip clip = hopspire::sounds::generate(c.tag);
        ASSERT_TRUE(clip.loops);
        ASSERT_GT(clip.samples.size(), 3u);
        EXPECT_LE(clip.seconds(), c.maxSeconds);
        const auto& s = clip.samples;
        const std::size_t n = s.size();
        const int seam = std::abs(s[0] - s[n - 1]);
        const int before = std::abs(s[n - 1] - s[n - 2]);
        const int after = std::abs(s[1] - s[0]);
        EXPECT_LE(seam, 1.5 * std::max(before, after) + 64) << "before " << before << " after " << after;
        // Second difference across the seam: the curve keeps its bend.
        const int bend = std::abs(s[0] - 2 * s[n - 1] + s[n - 2]);
        EXPECT_LE(bend, 400);
    }
}

TEST(SoundGen, EffectsStartAndEndInSilence) {
    for (const std::string& tag : {hopspire::TAudio::jump, hopspire::TAudio::storage, hopspire::TAudio::uiClick,
                                   hopspire::TAudio::savePoint}) {
        SCOPED_TRACE(tag);
        const Clip clip = hopspire::sounds::generate(tag);
        EXPECT_FALSE(clip.loops);
        ASSERT_FALSE(clip.samples.empty());
        EXPECT_EQ(clip.samples.front(), 0);
        EXPECT_EQ(clip.samples.back(), 0);
        int peak = 0;
        for (auto v : clip.samples) peak = std::max(peak, std::abs(static_cast<int>(v)));
        EXPECT_GT(peak, 8000) << "audible";
        EXPECT_LT(peak, 32767) << "not clipped";
    }
}

// The charge sound climbs with the force and tops out when the charge is full (62 physics
// steps of 0.02 s), with a chime there; the loop after it holds the top pitch.
TEST(SoundGen, TheChargeRisesInPitchUntilItIsFull) {
    const Clip storage = hopspire::sounds::generate(hopspire::TAudio::storage);
    const Clip keep = hopspire::sounds::generate(hopspire::TAudio::storageKeep);
    // Upward zero crossings per second in [from, to) seconds: the pitch there.
    auto pitch = [](const Clip& c, double from, double to) {
        const auto a = static_cast<std::size_t>(from * c.sampleRate), b = static_cast<std::size_t>(to * c.sampleRate);
        int ups = 0;
        for (std::size_t i = a + 1; i < b && i < c.samples.size(); ++i) ups += c.samples[i - 1] < 0 && c.samples[i] >= 0;
        return ups / (to - from);
    };
    const double full = 62 * 0.02;
    ASSERT_GT(storage.seconds(), full);
    const double early = pitch(storage, 0.05, 0.25), late = pitch(storage, full - 0.2, full);
    EXPECT_GT(late, 2.2 * early) << "early " << early << " Hz, late " << late << " Hz";
    // Louder right after full than just before: the chime.
    auto loudness = [&](double from, double to) {
        double sum = 0;
        int n = 0;
        for (auto i = static_cast<std::size_t>(from * storage.sampleRate); i < static_cast<std::size_t>(to * storage.sampleRate); ++i, ++n)
            sum += std::abs(static_cast<double>(storage.samples[i]));
        return sum / n;
    };
    EXPECT_GT(loudness(full + 0.005, full + 0.06), 1.2 * loudness(full - 0.1, full - 0.02));
    EXPECT_NEAR(pitch(keep, 0, keep.seconds()), late, 0.25 * late) << "the held charge stays at the top";
}

} // namespace
