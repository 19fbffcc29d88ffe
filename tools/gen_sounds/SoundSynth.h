#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace hopspire::sounds {

// One generated clip: 16-bit mono samples. Looping clips are made so that the sample after
// the last one is the first one again (tails wrap around, steady tones fit whole cycles).
struct Clip {
    std::string tag;
    int sampleRate = 22050;
    bool loops = false;
    std::vector<std::int16_t> samples;

    double seconds() const { return static_cast<double>(samples.size()) / sampleRate; }
};

constexpr int SampleRate = 22050;

// The seven clips of the game, by their tags: main, jump, storage, storageKeep, uiClick,
// savePoint, liftRun. Pure function: the same samples on every call.
std::vector<Clip> generateAll();
Clip generate(const std::string& tag);

// A RIFF/WAVE file (PCM, 16 bit, mono, little endian) holding the clip.
std::string toWav(const Clip& clip);

} // namespace hopspire::sounds
