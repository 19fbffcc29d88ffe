/*
 * Builds lists of asset tags, starts one asynchronous load per tag and keeps the results in maps
 * for synchronous lookup. init picks the loader, empties lists and maps, then runs addPreloadRes,
 * which ends by starting the loads. Each completion stores its result and goes through
 * onLoadFinish, which raises isPreLoadFinish once the count reaches the total. Completion handlers
 * share the _alive flag with the manager.
 */
#include "resources/ResMgr.h"

#include "core/TLayer.h"
#include "core/TAudio.h"
#include "core/TScene.h"
#include "core/TUnit.h"
#include "core/Tui.h"
#include "platform/assets/AssetLoader.h"
#include "platform/assets/TemplateAsset.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace hopspire {

namespace {
// Keeps the order of first use and drops a repeated tag, so the list sizes added to totalCount
// count each tag once.
void addOnce(std::vector<std::string>& list, const std::string& tag) {
    if (std::find(list.begin(), list.end(), tag) == list.end()) list.push_back(tag);
}

// Gives null both for an unknown tag and for one cached with an empty result. find leaves the map
// unchanged, where operator[] would insert an entry.
template <class Map>
typename Map::mapped_type lookup(const Map& map, const std::string& name) {
    auto it = map.find(name);
    return it == map.end() ? nullptr : it->second;
}
} // namespace

ResMgr::ResMgr() = default;

// Each pending handler holds its own copy of the shared pointer, so the flag can still be read
// after this object is gone.
ResMgr::~ResMgr() { *_alive = false; }

void ResMgr::init(engine::AssetLoader* loader) {
    _loader = loader;
    // A loader passed in wins; the engine is asked only when there is none. This must come before
    // addPreloadRes, which starts loading.
    if (!_loader && engine::Engine::exists()) _loader = engine::Engine::current().system<engine::AssetLoader>();
    audioList.clear();
    templateList.clear();
    spriteList.clear();
    clipDic.clear();
    templateDic.clear();
    spriteDic.clear();
    addPreloadRes();
}

void ResMgr::addPreloadRes() {
    for (const std::string* tag :
         {&TScene::MainScene, &TScene::GameScene, &Tui::Dialog, &TLayer::MainSceneLayer, &TLayer::SetLayer,
          &TLayer::AdsLayer, &TLayer::GuideLayer, &TLayer::EnsureLayer, &TLayer::PassLayer, &TLayer::UseChessLayer,
          &TLayer::PrivacyLayer, &TUnit::Character, &TUnit::JumpFX, &TUnit::ShuPian})
        addOnce(templateList, *tag);
    for (const std::string* tag : {&TAudio::main, &TAudio::jump, &TAudio::storage, &TAudio::storageKeep,
                                   &TAudio::uiClick, &TAudio::savePoint, &TAudio::liftRun})
        addOnce(audioList, *tag);
    // With distinct tags the lists hold 14 templates and 7 clips, and no sprites are listed, so a
    // first run brings totalCount to 21.
    preloadRes();
}

void ResMgr::preloadRes() {
    // Without a loader totalCount is not raised and isPreLoadFinish is not set here.
    if (!_loader) {
        engine::Log::error("ResMgr: the engine has no asset loader; nothing is preloaded");
        return;
    }
    // Every load is counted before the first completion can arrive (a later frame).
    totalCount += static_cast<std::int32_t>(templateList.size());
    for (const auto& name : templateList) loadTemplate(name);
    totalCount += static_cast<std::int32_t>(spriteList.size());
    for (const auto& name : spriteList) loadSprite(name);
    totalCount += static_cast<std::int32_t>(audioList.size());
    for (const auto& name : audioList) loadAudioClip(name);
}

// A failed load still completes and is counted: its empty result is cached, so a missing
// asset never holds the game on the logo.
void ResMgr::loadTemplate(const std::string& name) {
    if (templateDic.count(name)) return;
    _loader->loadAs<engine::TemplateAsset>(name, [this, name, alive = _alive](auto asset) {
        // Tested through the captured copy, before anything that goes through this.
        if (!*alive) return;
        templateDic[name] = std::move(asset);
        // Called after the result is stored, so once isPreLoadFinish is true the last asset can
        // already be looked up.
        onLoadFinish();
    });
}

void ResMgr::loadAudioClip(const std::string& name) {
    if (clipDic.count(name)) return;
    _loader->loadAs<engine::AudioClip>(name, [this, name, alive = _alive](auto clip) {
        if (!*alive) return;
        // Converted for the device while the logo holds, not in the frame that first plays it
        // (the title's music took some 80 ms of a frame in the page).
        if (clip && engine::Engine::exists())
            if (auto* audio = engine::Engine::current().system<engine::AudioSystem>()) audio->prepare(clip);
        // The move empties clip, so it has to follow prepare. A failed load skips prepare but is
        // stored all the same.
        clipDic[name] = std::move(clip);
        onLoadFinish();
    });
}

void ResMgr::loadSprite(const std::string& name) {
    if (spriteDic.count(name)) return;
    _loader->load(name, [this, name, alive = _alive](std::shared_ptr<engine::Asset> sprite) {
        if (!*alive) return;
        spriteDic[name] = std::move(sprite);
        onLoadFinish();
    });
}

void ResMgr::onLoadFinish() {
    ++loadCount;
    engine::Log::info("loadCount == " + std::to_string(loadCount));
    // With a total of 21, the twentieth completion leaves the flag alone and the next one sets it.
    if (loadCount >= totalCount) isPreLoadFinish = true;
}

std::shared_ptr<engine::TemplateAsset> ResMgr::getTemplate(const std::string& name) const {
    return lookup(templateDic, name);
}

std::shared_ptr<engine::AudioClip> ResMgr::GetAudioClip(const std::string& name) const {
    return lookup(clipDic, name);
}

std::shared_ptr<engine::Asset> ResMgr::getSprite(const std::string& name) const { return lookup(spriteDic, name); }

nlohmann::json ResMgr::snapshot() const {
    return {{"loadCount", loadCount}, {"totalCount", totalCount}, {"isPreLoadFinish", isPreLoadFinish}};
}

} // namespace hopspire
