#include "gameplay/tower/TowerMap.h"

#include "platform/assets/AssetLoader.h"
#include "platform/assets/TemplateAsset.h"
#include "platform/assets/TemplateInstantiator.h"
#include "platform/assets/TextAsset.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

#include <nlohmann/json.hpp>

namespace hopspire::tower {

void TowerMap::awake() {
    const std::string address = mapOverride.empty() ? map : mapOverride;
    const std::string who = "TowerMap on \"" + object().path() + "\": ";
    auto* loader = engine().system<engine::AssetLoader>();
    if (!loader) {
        engine::Log::error(who + "no asset loader to read the map \"" + address + "\"");
        return;
    }
    if (address.empty()) {
        engine::Log::error(who + "no map given");
        return;
    }
    std::string error;
    auto asset = loader->loadNow(address, error);
    auto* text = dynamic_cast<engine::TextAsset*>(asset.get());
    if (!text) {
        engine::Log::error(who + (asset ? "\"" + address + "\" is not a text asset" : error));
        return;
    }
    TowerMapInfo info;
    auto tree = readTowerMap(text->text, address, error, &info);
    if (!tree) {
        engine::Log::error(who + error);
        return;
    }
    auto t = engine::TemplateAsset::parse(address, tree->dump(), error);
    if (!t) {
        engine::Log::error(who + error);
        return;
    }
    // instantiate logs its own line when the tree does not build.
    if (!engine::instantiate(engine(), *t, &object())) return;
    loaded_ = info;
    loadedBy_ = this;
}

// Not onDestroy: an engine that shuts down deletes its objects without it, and the next
// engine must not see this map.
TowerMap::~TowerMap() {
    if (loadedBy_ != this) return;
    loaded_ = {};
    loadedBy_ = nullptr;
}

} // namespace hopspire::tower
