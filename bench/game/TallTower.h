#pragma once
// A real tower map `times` as tall as the shipped one: its floors repeated upwards with every
// piece (ledges and walls with their colliders, moving and crumbling ledges, save points,
// lifts, camera zones), one start floor at the bottom and one goal at the top. It is written
// into a private copy of the assets (the catalog given one more map), so the
// game loads and builds it exactly as it does the tower.
#include "Process.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>

namespace bench {

struct TallTowerAssets {
    static constexpr const char* Address = "levels/tall";
    std::unique_ptr<TempDir> dir = std::make_unique<TempDir>();
    fs::path assets;
    int floors = 0;
    int pieces = 0;

    TallTowerAssets(const fs::path& source, int times) {
        using nlohmann::json;
        if (dir->path.empty()) throw std::runtime_error("no temporary folder");
        assets = dir->path / "assets";
        // A copy, not links: the catalog keeps its files inside its own folder.
        fs::copy(source, assets, fs::copy_options::recursive);

        json catalog = json::parse(readFile(source / "catalog.json"));
        catalog["assets"][Address] = {{"file", "levels/tall.json"}, {"kind", "text"}};
        std::ofstream(assets / "catalog.json") << catalog.dump(2);

        json map = json::parse(readFile(source / "levels/tower.json"));
        double floorHeight = 0;
        for (const auto& p : map["properties"])
            if (p["name"] == "floorHeight") floorHeight = p["value"].get<double>();
        const double tile = map["tileheight"].get<double>();
        const int blockFloors = static_cast<int>(map["layers"].size());
        const double block = floorHeight * blockFloors; // world units of one copy
        const int oldHeight = map["height"].get<int>();
        const int newHeight = oldHeight + static_cast<int>(std::lround(block)) * (times - 1);
        const double grow = (newHeight - oldHeight) * tile; // pixels every old y moves down by
        const json layers = map["layers"];
        json out = json::array();
        floors = blockFloors * times;
        for (int f = 0; f < floors; ++f) {
            json layer = layers[static_cast<std::size_t>(f % blockFloors)];
            layer["id"] = f + 1;
            layer["name"] = "floor" + std::to_string(f + 1);
            layer["objects"] = json::array();
            for (auto& p : layer["properties"])
                if (p["name"] == "floor") p["value"] = f + 1;
            out.push_back(layer);
        }
        const int idStride = map["nextobjectid"].get<int>();
        // Each piece goes to the floor its centre lies on (the shipped first floor also holds
        // what lies below 0, the last what reaches the top).
        const double mapBottomY = newHeight * tile;
        double originY = 0;
        for (const auto& p : map["properties"])
            if (p["name"] == "originY") originY = p["value"].get<double>();
        for (int k = 0; k < times; ++k)
            for (const auto& layer : layers)
                for (json o : layer["objects"]) {
                    const std::string type = o["type"];
                    if ((type == "Ground" && k > 0) || (type == "Goal" && k < times - 1)) continue;
                    o["y"] = o["y"].get<double>() + grow - k * block * tile;
                    o["id"] = o["id"].get<int>() + k * idStride;
                    // Save points sit side by side under one object: their names must differ.
                    if (k > 0 && !o.value("name", std::string{}).empty())
                        o["name"] = o["name"].get<std::string>() + "_" + std::to_string(k + 1);
                    const double centre = o.value("height", 0.0) / 2 + o["y"].get<double>();
                    const double worldY = originY + (mapBottomY - centre) / tile;
                    int f = static_cast<int>(std::floor(worldY / floorHeight));
                    f = std::clamp(f, 0, floors - 1);
                    out[static_cast<std::size_t>(f)]["objects"].push_back(o);
                    ++pieces;
                }
        map["layers"] = out;
        map["height"] = newHeight;
        map["nextlayerid"] = floors + 1;
        map["nextobjectid"] = idStride * times + 1;
        std::ofstream(assets / "levels/tall.json") << map.dump();
    }
};

} // namespace bench
