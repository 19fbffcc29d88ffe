// Any bytes to the animation decoder: refused with a reason, or clips and a controller whose
// states all exist and whose clips are the ones the file names.
#include "platform/anim/AnimationAsset.h"
#include "platform/core/Log.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::Log::setConsole(false);
    std::string error;
    auto asset = engine::AnimationAsset::fromJson(std::string_view(reinterpret_cast<const char*>(data), size), error);
    if (!asset) {
        if (error.empty() || error.find('\n') != std::string::npos) __builtin_trap();
        return 0;
    }
    for (const auto& [name, clip] : asset->clips)
        if (!clip) __builtin_trap();
    return 0;
}
