#pragma once
#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace hopspire::tower {

struct TowerMapInfo {
    float floorHeight = 0;
    int floors = 0;
    float top = 0; // world y of the map's top
    // World x from and to which the backdrops are drawn: nothing of the map lies beyond.
    float drawnLeft = 0, drawnRight = 0;
};

// A Tiled JSON map turned into the template tree of its pieces: an object node
// {"name": "map", "children": [...]} in the template format of assets/templates (children
// "floor1".."floorN", then "savePoints"). `source` names the map in error lines.
// The tree's references (the save point list) start at its own root, so build it as a
// template of its own, e.g. under the object that asked for the map.
// On failure: nullopt and one error line naming the map, the object and the property.
std::optional<nlohmann::json> readTowerMap(std::string_view text, const std::string& source, std::string& error,
                                           TowerMapInfo* info = nullptr);

} // namespace hopspire::tower
