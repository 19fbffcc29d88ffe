// Any bytes as a sound clip, decoded the way the game decodes its clips (SDL's WAV reader):
// refused with a reason, or a clip whose samples fill exactly the PCM it holds.
#include "platform/audio/AudioClip.h"

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    auto clip = engine::AudioClip::fromWav(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz", error);
    if (!clip) {
        if (error.empty()) __builtin_trap();
        return 0;
    }
    const long long frameBytes = static_cast<long long>(SDL_AUDIO_BITSIZE(clip->sampleFormat) / 8) * clip->channels;
    if (frameBytes <= 0 || clip->frequency <= 0 || clip->samples < 0) __builtin_trap();
    if (clip->samples * frameBytes > static_cast<long long>(clip->pcm.size())) __builtin_trap();
    if (!(clip->length >= 0)) __builtin_trap();
    return 0;
}
