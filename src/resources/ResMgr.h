#pragma once
#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {
struct Asset;
class AssetLoader;
struct AudioClip;
class TemplateAsset;
} // namespace engine

namespace hopspire {

// Loads every template and clip the game needs at start-up and hands them out by tag
// afterwards, synchronously. The logo scene waits on isPreLoadFinish.
class ResMgr {
public:
    ResMgr();
    ~ResMgr();
    ResMgr(const ResMgr&) = delete;
    ResMgr& operator=(const ResMgr&) = delete;

    // Fills the lists and starts all loads through the engine's asset loader (or `loader`
    // when given: tests hand one in).
    void init(engine::AssetLoader* loader = nullptr);
    void addPreloadRes();

    // The cached asset, or null while the tag is not (yet) cached or its load failed.
    std::shared_ptr<engine::TemplateAsset> getTemplate(const std::string& name) const;
    std::shared_ptr<engine::AudioClip> GetAudioClip(const std::string& name) const;
    std::shared_ptr<engine::Asset> getSprite(const std::string& name) const;

    // {loadCount, totalCount, isPreLoadFinish}
    nlohmann::json snapshot() const;

    std::int32_t loadCount = 0;
    std::int32_t totalCount = 0;
    bool isPreLoadFinish = false;
    std::vector<std::string> audioList;
    std::vector<std::string> templateList;
    std::vector<std::string> spriteList;
    std::map<std::string, std::shared_ptr<engine::AudioClip>> clipDic;
    std::map<std::string, std::shared_ptr<engine::TemplateAsset>> templateDic;
    std::map<std::string, std::shared_ptr<engine::Asset>> spriteDic;

private:
    void preloadRes();
    void loadTemplate(const std::string& name);
    void loadAudioClip(const std::string& name);
    void loadSprite(const std::string& name);
    void onLoadFinish();

    engine::AssetLoader* _loader = nullptr;
    // Completion handlers may outlive this manager inside the loader's queue (tests tear
    // the managers down before the engine); they check this first.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace hopspire
