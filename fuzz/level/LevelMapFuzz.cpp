// Feeds arbitrary bytes to the tower map reader. A bad map must end in one error line; a map
// it takes must give a tree the template parser takes, with every save point listed in order.
#include "gameplay/tower/TowerMapReader.h"
#include "platform/assets/TemplateAsset.h"
#include "platform/core/Log.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::Log::setConsole(false);
    std::string error;
    hopspire::tower::TowerMapInfo info;
    auto tree = hopspire::tower::readTowerMap(std::string_view(reinterpret_cast<const char*>(data), size),
                                              "levels/fuzz", error, &info);
    if (!tree) {
        if (error.rfind("levels/fuzz: ", 0) != 0 || error.find('\n') != std::string::npos) __builtin_trap();
        return 0;
    }
    if (!error.empty() || info.floors < 1 || !(info.floorHeight > 0)) __builtin_trap();
    std::string why;
    if (!engine::TemplateAsset::parse("levels/fuzz", tree->dump(), why)) __builtin_trap();
    const auto& kids = tree->at("children");
    if (kids.size() != static_cast<std::size_t>(info.floors) + 1) __builtin_trap();
    const auto& points = kids.back();
    const auto& listed = points.at("components").at(0).at("savePoints");
    const auto& built = points.at("children");
    if (listed.size() != built.size()) __builtin_trap();
    for (std::size_t i = 0; i < built.size(); ++i)
        if (listed[i] != "savePoints/" + built[i].at("name").get<std::string>()) __builtin_trap();
    return 0;
}
