// Any bytes as an asset catalog: refused with one line naming the file, or a catalog
// whose every entry is a known kind with a file inside the asset root.
#include "platform/assets/AssetCatalog.h"
#include "platform/core/Log.h"

#include "ScratchFolder.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace {
const std::filesystem::path& root() {
    static const fuzzing::ScratchFolder scratch{"fuzz-catalog"};
    static const bool made = std::filesystem::create_directories(scratch.path() / "templates");
    (void)made;
    return scratch.path();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::Log::setConsole(false);
    std::string error;
    auto catalog = engine::AssetCatalog::parse(root(), std::string_view(reinterpret_cast<const char*>(data), size),
                                               "catalog.json", error);
    if (!catalog) {
        if (error.rfind("catalog.json: ", 0) != 0 || error.find('\n') != std::string::npos) __builtin_trap();
        return 0;
    }
    for (const auto& address : catalog->addresses()) {
        const engine::CatalogEntry* e = catalog->find(address);
        if (!e || address.empty() || !engine::AssetCatalog::isKnownKind(e->kind)) __builtin_trap();
        if (!engine::AssetCatalog::staysInside(catalog->root(), e->file)) __builtin_trap();
    }
    return 0;
}
