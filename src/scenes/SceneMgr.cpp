#include "scenes/SceneMgr.h"

#include "core/EventMgr.h"
#include "core/Game.h"
#include "core/RootRefs.h"
#include "core/TScene.h"
#include "data/ClimbRecords.h"
#include "gameplay/tower/TowerMap.h"
#include "platform/assets/AssetLoader.h"
#include "platform/assets/TemplateAsset.h"
#include "platform/assets/TemplateInstantiator.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/SdlRenderer.h"
#include "platform/tween/TweenShortcuts.h"
#include "platform/ui/Image.h"
#include "scenes/BaseScene.h"
#include "scenes/WarmUp.h"

#include <nlohmann/json.hpp>

namespace hopspire {

namespace {
std::string inQuotes(const std::string& s) { return "\"" + s + "\""; }

// The window's renderer; null headless, where drawing makes every picture in place.
engine::SdlRenderer* windowRenderer() {
    if (!engine::Engine::exists()) return nullptr;
    auto* render = engine::Engine::current().system<engine::RenderSystem>();
    return render && !render->headless() ? &render->renderer() : nullptr;
}

// Frames the reveal waits at most for the new scene's pictures.
constexpr int RevealWaitFrames = 60;
} // namespace

SceneMgr::SceneMgr() = default;

SceneMgr::~SceneMgr() {
    *_alive = false;
    if (Game::evnetMgr) Game::evnetMgr->removeListener(EEvent::MayPlay, this);
}

void SceneMgr::clearFatalError() {
    s_fatal = false;
    s_fatalMessage.clear();
}

void SceneMgr::init() {
    // The account wrapper says when the player may play; it knows nothing of scenes.
    if (Game::evnetMgr)
        Game::evnetMgr->addListener(EEvent::MayPlay, this, [this](BaseData*) { changeScene(TScene::GameScene); });
    curtainImg = nullptr;
    engine::SceneObject* curtain = Game::root ? Game::root->curtain.get() : nullptr;
    if (!curtain) {
        engine::Log::error("SceneMgr: the root has no curtain; scenes switch without a fade");
        return;
    }
    curtainImg = curtain->getComponent<engine::ui::Image>();
    if (!curtainImg)
        engine::Log::error("SceneMgr: the curtain \"" + curtain->path() +
                           "\" has no Image; scenes switch without a fade");
}

void SceneMgr::changeScene(const std::string& sceneTag) {
    toTag = sceneTag;
    if (_switching) {
        engine::Log::info("SceneMgr: switch to " + inQuotes(sceneTag) + " requested during a switch");
        return;
    }
    _switching = true;
    ++_switchId;
    // In a window the play scene's tower is made on the loader's thread while the curtain
    // falls. Headless frames follow each other at once: there it would only be waited for.
    if (sceneTag == TScene::GameScene && engine::Engine::exists()) {
        engine::Engine& e = engine::Engine::current();
        if (auto* loader = e.system<engine::AssetLoader>(); loader && !loader->deterministic())
            tower::TowerMap::prepare(e, ClimbRecords::kHomeMap);
    }
    if (nowScene) _onChangeAniStart();
    else _onChangeSceneStart();
}

std::function<void()> SceneMgr::_guard(std::function<void()> step) {
    return [this, id = _switchId, alive = _alive, step = std::move(step)] {
        if (!*alive || id != _switchId) return;
        step();
    };
}

void SceneMgr::_fadeCurtain(float alpha, std::function<void()> then) {
    if (!curtainImg) {
        then();
        return;
    }
    engine::Tween fade = engine::DOFade(*curtainImg, alpha, FadeDuration);
    if (!fade.IsActive()) {
        then();
        return;
    }
    fade.OnComplete(std::move(then));
}

void SceneMgr::_onChangeAniStart() {
    nowScene->onExitStart();
    _fadeCurtain(1, _guard([this] { _onChangeSceneStart(); }));
}

void SceneMgr::_onChangeSceneStart() {
    if (BaseScene* old = nowScene.get()) old->onExitEnd();
    nowScene = nullptr;
    // Behind the curtain the play scene's pictures are made in the background, and the reveal
    // waits for them: made in its first frame they made that one frame long (dozens of pictures,
    // screen-sized backdrops among them). The logo's and the title's few are made in place, so
    // the start is not held up.
    _picturesAhead = toTag == TScene::GameScene && windowRenderer();
    if (_picturesAhead) windowRenderer()->setScreenCovered(true);
    // What the warm-up has not made yet would be made by the scene's first frame.
    if (WarmUp* warm = WarmUp::busy() ? WarmUp::find() : nullptr) {
        warm->whenFinished(_guard([this] { _loadScene(); }));
        return;
    }
    _loadScene();
}

void SceneMgr::_loadScene() {
    engine::AssetLoader* loader = engine::Engine::exists() ? engine::Engine::current().system<engine::AssetLoader>()
                                                           : nullptr;
    if (!loader) {
        _fail("SceneMgr: scene template " + inQuotes(toTag) + " cannot be loaded: the engine has no asset loader");
        return;
    }
    // Always from the loader, never from the preloader's cache: a scene is built fresh.
    const std::uint64_t id = _switchId;
    loader->loadAs<engine::TemplateAsset>(
        toTag, [this, id, alive = _alive, tag = toTag](std::shared_ptr<engine::TemplateAsset> asset) {
            if (!*alive || id != _switchId) return;
            _onTemplateLoaded(id, tag, std::move(asset));
        });
}

void SceneMgr::_onTemplateLoaded(std::uint64_t switchId, const std::string& tag,
                                 std::shared_ptr<engine::TemplateAsset> asset) {
    if (!asset) {
        _fail("SceneMgr: scene template " + inQuotes(tag) + " failed to load");
        return;
    }
    engine::Engine& eng = engine::Engine::current();
    std::string error;
    engine::SceneObject* obj = engine::instantiate(eng, *asset, nullptr, &error);
    if (!obj) {
        _fail("SceneMgr: scene template " + inQuotes(tag) + " cannot be built");
        return;
    }
    auto* scene = obj->getComponent<BaseScene>();
    if (!scene) {
        eng.destroy(*obj);
        _fail("SceneMgr: scene template " + inQuotes(tag) + " has no scene component at its root");
        return;
    }
    if (Game::root) obj->transform().setParent(&Game::root->transform(), true);
    scene->setSeceneTag(tag);
    nowScene = scene;

    // The scene calls back once; a second call, or one from a scene that has gone, is ignored.
    auto used = std::make_shared<bool>(false);
    scene->init([this, switchId, alive = _alive, used] {
        if (!*alive || *used || switchId != _switchId) return;
        *used = true;
        _onChangeSceneEnd();
    });
}

void SceneMgr::_onChangeSceneEnd() {
    BaseScene* scene = nowScene.get();
    if (!scene) {
        _switching = false;
        return;
    }
    scene->onEnterStart();
    auto reveal = _guard([this] {
        if (auto* renderer = windowRenderer(); renderer && _picturesAhead) renderer->setScreenCovered(false);
        _fadeCurtain(0, _guard([this] { _onChangeAniEnd(); }));
    });
    if (!_picturesAhead) {
        reveal();
        return;
    }
    // Its pictures are asked for when it is drawn: look from the frame after.
    auto waited = std::make_shared<int>(0);
    scene->startRoutine([reveal, waited] {
        if ((*waited)++ == 0) return false;
        engine::SdlRenderer* r = windowRenderer();
        if (r && r->picturesInMaking() > 0 && *waited < RevealWaitFrames) return false;
        reveal();
        return true;
    });
}

void SceneMgr::_onChangeAniEnd() {
    if (BaseScene* scene = nowScene.get()) {
        engine::Log::info("SceneMgr: scene " + inQuotes(scene->getSceneTag()) + " shown");
        scene->onEnterEnd();
    }
    _switching = false;
    // A request that came after the shown scene's template was built.
    BaseScene* scene = nowScene.get();
    if (scene && toTag != scene->getSceneTag()) changeScene(toTag);
}

void SceneMgr::_fail(const std::string& line) {
    engine::Log::error(line + "; the game cannot go on");
    s_fatal = true;
    s_fatalMessage = line;
    _switching = false;
    nowScene = nullptr;
    if (engine::Engine::exists()) engine::Engine::current().quit();
}

nlohmann::json SceneMgr::snapshot() const {
    if (BaseScene* scene = nowScene.get()) return scene->getSceneTag();
    return nullptr;
}

} // namespace hopspire
