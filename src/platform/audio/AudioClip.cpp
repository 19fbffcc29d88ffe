/*
 * Decodes the bytes of a WAV file into an AudioClip and registers that decoder with the loader for
 * "clip" assets. The chunk headers are checked first without SDL; only then does SDL_LoadWAV_RW
 * decode the bytes, and the PCM is copied into the clip together with its format. Every failure
 * sets `error` and returns null, so a caller gets either a finished clip or a reason.
 */
#include "platform/audio/AudioClip.h"

#include "platform/assets/AssetLoader.h"

#include <SDL.h>

#include <cstdint>

namespace engine {

std::shared_ptr<AudioClip> AudioClip::fromWav(std::string_view bytes, std::string name, std::string& error) {
    if (bytes.empty()) {
        error = "empty file";
        return nullptr;
    }
    // SDL takes a chunk's length from its header and allocates it before reading: a file that
    // claims more than it holds would have it ask for gigabytes. Every chunk must fit.
    auto le32 = [&](std::size_t at) {
        // Assembling the value byte by byte makes alignment and the host's byte order irrelevant.
        // The four bytes at `at` must exist, which the loop condition below ensures.
        const auto* b = reinterpret_cast<const unsigned char*>(bytes.data() + at);
        return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
               static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
    };
    if (bytes.size() < 12 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE") {
        error = "not a WAV file (no RIFF WAVE header)";
        return nullptr;
    }
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const std::uint64_t length = le32(at + 4);
        // The loop condition guarantees at + 8 <= size, so this subtraction cannot wrap around.
        if (length > bytes.size() - at - 8) {
            error = "a WAV chunk (\"" + std::string(bytes.substr(at, 4)) + "\") claims " + std::to_string(length) +
                    " bytes, more than the file holds";
            return nullptr;
        }
        // Chunks are padded to an even size: a length of 5 at offset 12 leads to 12 + 8 + 5 + 1 =
        // 26.
        at += 8 + static_cast<std::size_t>(length) + (length & 1);
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) {
        error = std::string("cannot read the bytes: ") + SDL_GetError();
        return nullptr;
    }
    SDL_AudioSpec wavFormat{};
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    // The 1 hands `rw` over to SDL, which closes it on failure too.
    if (!SDL_LoadWAV_RW(rw, 1, &wavFormat, &buffer, &length)) {
        error = std::string("not a WAV file SDL can decode: ") + SDL_GetError();
        return nullptr;
    }
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    clip->frequency = wavFormat.freq;
    clip->channels = wavFormat.channels;
    clip->sampleFormat = wavFormat.format;
    clip->pcm.assign(buffer, buffer + length);
    SDL_FreeWAV(buffer);
    const int frameBytes = static_cast<int>(SDL_AUDIO_BITSIZE(wavFormat.format) / 8) * wavFormat.channels;
    if (frameBytes <= 0 || wavFormat.freq <= 0) {
        error = "WAV file without a usable sample format";
        return nullptr;
    }
    // For 16-bit stereo at 44100 Hz a frame is 4 bytes, so 176400 bytes give 44100 frames and a
    // length of 1 second.
    clip->samples = static_cast<long long>(length) / frameBytes;
    clip->length = static_cast<float>(static_cast<double>(clip->samples) / wavFormat.freq);
    return clip;
}

void registerAudioAssets(AssetLoader& loader) {
    loader.registerKind("clip", [](const CatalogEntry& entry, std::string bytes, std::string& error) {
        return std::static_pointer_cast<Asset>(AudioClip::fromWav(bytes, entry.address, error));
    });
}

} // namespace engine
