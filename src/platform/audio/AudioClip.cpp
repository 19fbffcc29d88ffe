#include "platform/audio/AudioClip.h"

#include "platform/assets/AssetLoader.h"

#include <SDL.h>

namespace engine {

std::shared_ptr<AudioClip> AudioClip::fromWav(std::string_view bytes, std::string name, std::string& error) {
    if (bytes.empty()) {
        error = "empty file";
        return nullptr;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) {
        error = std::string("cannot read the bytes: ") + SDL_GetError();
        return nullptr;
    }
    SDL_AudioSpec spec{};
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV_RW(rw, 1, &spec, &buffer, &length)) {
        error = std::string("not a WAV file SDL can decode: ") + SDL_GetError();
        return nullptr;
    }
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    clip->frequency = spec.freq;
    clip->channels = spec.channels;
    clip->sampleFormat = spec.format;
    clip->pcm.assign(buffer, buffer + length);
    SDL_FreeWAV(buffer);
    const int frameBytes = static_cast<int>(SDL_AUDIO_BITSIZE(spec.format) / 8) * spec.channels;
    if (frameBytes <= 0 || spec.freq <= 0) {
        error = "WAV file without a usable sample format";
        return nullptr;
    }
    clip->samples = static_cast<long long>(length) / frameBytes;
    clip->length = static_cast<float>(static_cast<double>(clip->samples) / spec.freq);
    return clip;
}

void registerAudioAssets(AssetLoader& loader) {
    loader.registerKind("clip", [](const CatalogEntry& entry, std::string bytes, std::string& error) {
        return std::static_pointer_cast<Asset>(AudioClip::fromWav(bytes, entry.address, error));
    });
}

} // namespace engine
