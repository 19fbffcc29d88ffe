#include "gameplay/tower/TowerMap.h"

#include "platform/assets/AssetLoader.h"
#include "platform/assets/JsonText.h"
#include "platform/assets/TemplateAsset.h"
#include "platform/assets/TemplateInstantiator.h"
#include "platform/assets/TextAsset.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

#include <nlohmann/json.hpp>

namespace hopspire::tower {

namespace {

// A map's template, made from its text.
struct MadeMap : engine::Asset {
    std::shared_ptr<engine::TemplateAsset> tree;
    TowerMapInfo info;
};

// Runs on the loader's thread too: it touches nothing but its input.
engine::AssetLoader::Maker mapMaker(const std::string& address) {
    return [address](std::string text, std::string& error) -> std::shared_ptr<engine::Asset> {
        auto made = std::make_shared<MadeMap>();
        auto tree = readTowerMap(text, address, error, &made->info);
        if (!tree) return nullptr;
        made->tree = engine::TemplateAsset::fromTree(address, engine::toOrderedJson(*tree), error);
        if (!made->tree) return nullptr;
        return made;
    };
}

} // namespace

void TowerMap::prepare(engine::Engine& engine, const std::string& address) {
    const std::string chosen = mapOverride.empty() ? address : mapOverride;
    auto* loader = engine.system<engine::AssetLoader>();
    if (!loader || chosen.empty()) return;
    // Only a text asset is read as its bytes; anything else goes the way awake takes in place
    // (and fails there with the same line as ever).
    const engine::CatalogEntry* entry = loader->catalog().find(chosen);
    if (!entry || entry->kind != "text" || loader->isPrepared(preparedKey(chosen))) return;
    loader->prepare(preparedKey(chosen), chosen, mapMaker(chosen));
}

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
    std::shared_ptr<engine::Asset> asset;
    std::string error;
    if (auto prepared = loader->takePrepared(preparedKey(address))) {
        asset = std::move(prepared->asset);
        error = std::move(prepared->error);
    } else {
        auto source = loader->loadNow(address, error);
        auto* text = dynamic_cast<engine::TextAsset*>(source.get());
        if (!text) {
            engine::Log::error(who + (source ? "\"" + address + "\" is not a text asset" : error));
            return;
        }
        asset = mapMaker(address)(std::move(text->text), error);
    }
    auto* made = dynamic_cast<MadeMap*>(asset.get());
    if (!made) {
        engine::Log::error(who + error);
        return;
    }
    // instantiate logs its own line when the tree does not build.
    if (!engine::instantiate(engine(), *made->tree, &object())) return;
    loaded_ = made->info;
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
