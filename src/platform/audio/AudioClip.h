#pragma once
#include "platform/assets/Asset.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AssetLoader;

// A decoded sound: PCM as the file had it (the mixer converts it when it first plays it).
struct AudioClip : Asset {
    std::string name;
    int frequency = 0; // samples per second
    int channels = 0;
    std::uint16_t sampleFormat = 0; // SDL audio format of `pcm`
    std::vector<std::uint8_t> pcm;  // interleaved frames
    float length = 0;               // seconds
    long long samples = 0;          // frames

    // Decodes WAV bytes; needs no audio device. Null with the reason in `error` on bad data.
    static std::shared_ptr<AudioClip> fromWav(std::string_view bytes, std::string name, std::string& error);
};

// Registers the kind "clip" (WAV files) with the loader.
void registerAudioAssets(AssetLoader& loader);

} // namespace engine
