#pragma once
#include "core/GameState.h"
#include "gameplay/tower/TowerMapReader.h"
#include "platform/core/Component.h"
#include "platform/core/Fields.h"

#include <string>

namespace engine {
class Engine;
}

namespace hopspire::tower {

// Builds the tower of a map (catalog address, kind "text") under its own object when it
// wakes: the map's tree becomes its one child, "map". A map that cannot be read or built
// leaves the object empty after one error line.
class TowerMap : public engine::Component {
public:
    std::string map;

    // When set, every TowerMap builds this map instead of its own (--level, tests).
    static inline std::string& mapOverride = GameState::field(std::string());

    // The map built last, while its object lives; floors == 0 when there is none. Inline so
    // that rooms below this one (the companion) can ask without linking it.
    static const TowerMapInfo& loaded() { return loaded_; }

    ~TowerMap() override;
    void awake() override;

    // Starts making the template of `address` (or of mapOverride, when set) on the asset
    // loader's thread, for the TowerMap that wakes next with that map: reading the map and
    // turning it into pieces then costs the frame it wakes in nothing. A TowerMap whose map
    // was not prepared makes it in place, with the same result. Nothing to do when that map
    // is waiting already.
    static void prepare(engine::Engine& engine, const std::string& address);
    // The asset loader's key of that preparation.
    static std::string preparedKey(const std::string& address) { return "tower map " + address; }

    static void describe(engine::Fields<TowerMap>& f) { f("map", &TowerMap::map); }

private:
    static inline TowerMapInfo& loaded_ = GameState::field(TowerMapInfo{});
    static inline const TowerMap*& loadedBy_ = GameState::field<const TowerMap*>(nullptr);
};

} // namespace hopspire::tower
