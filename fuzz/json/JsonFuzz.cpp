// Any bytes as a "json" asset: decoded by the loader's kind (the game's one-pass JSON reader)
// and compared with the library's own parser. Both take the same texts (but for nesting past
// the bound) and build the same document, in both the plain and the ordered flavour.
#include "platform/assets/AssetCatalog.h"
#include "platform/assets/AssetLoader.h"
#include "platform/assets/JsonText.h"
#include "platform/assets/TextAsset.h"
#include "platform/core/Log.h"

#include "ScratchFolder.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string_view>

namespace {
int depthOf(const nlohmann::json& j) {
    if (!j.is_structured()) return 0;
    int deepest = 0;
    for (const auto& child : j) deepest = std::max(deepest, depthOf(child));
    return deepest + 1;
}

// A loader whose catalog has one "json" asset, the file each input is written to: the
// input goes the whole way an asset goes (bounded read, then the kind's decoder).
struct OneAsset {
    fuzzing::ScratchFolder scratch{"fuzz-json"};
    const std::filesystem::path& dir = scratch.path();
    std::unique_ptr<engine::AssetLoader> loader;
    OneAsset() {
        std::string error;
        auto catalog = engine::AssetCatalog::parse(dir, R"({"assets": {"fuzz": {"file": "f.json", "kind": "json"}}})",
                                                   "catalog.json", error);
        loader = std::make_unique<engine::AssetLoader>(std::move(*catalog), true);
    }
};
OneAsset& asset() {
    static OneAsset one;
    return one;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::Log::setConsole(false);
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    nlohmann::json ours;
    nlohmann::ordered_json oursOrdered;
    std::string error, orderedError;
    const bool took = engine::parseJsonText(text, ours, error);
    const bool tookOrdered = engine::parseJsonText(text, oursOrdered, orderedError);
    if (took != tookOrdered || (!took && (error.empty() || orderedError.empty()))) __builtin_trap();

    std::ofstream(asset().dir / "f.json", std::ios::binary | std::ios::trunc) << text;
    auto decoded = asset().loader->loadNow("fuzz", error);
    if (static_cast<bool>(decoded) != took) __builtin_trap();
    if (decoded && dynamic_cast<engine::TextAsset&>(*decoded).text != text) __builtin_trap();

    nlohmann::json theirs = nlohmann::json::parse(text, nullptr, false);
    if (theirs.is_discarded()) {
        if (took) __builtin_trap();
        return 0;
    }
    if (!took) {
        if (depthOf(theirs) <= 256) __builtin_trap();
        return 0;
    }
    if (ours != theirs) __builtin_trap();
    if (oursOrdered.dump() != nlohmann::ordered_json::parse(text).dump()) __builtin_trap();
    return 0;
}
