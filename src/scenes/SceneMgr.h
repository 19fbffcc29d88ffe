#pragma once
#include "core/GameState.h"
#include "platform/core/Ref.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace engine {
class TemplateAsset;
namespace ui {
class Image;
}
} // namespace engine

namespace hopspire {

class BaseScene;

// Switches between the scene templates behind the root's full-screen curtain: fade in over
// the old scene, tear it down, load and build the new one under the root, fade out.
class SceneMgr {
public:
    // Seconds of each curtain fade.
    static constexpr float FadeDuration = 0.35f;

    SceneMgr();
    ~SceneMgr();
    SceneMgr(const SceneMgr&) = delete;
    SceneMgr& operator=(const SceneMgr&) = delete;

    // Takes the image of Game::root->curtain.
    void init();
    // A request during a switch only retargets it: the running switch loads the newest tag,
    // or, if its template was already built, one more switch follows when it ends.
    void changeScene(const std::string& sceneTag);

    // True from a request until the new scene's reveal has ended.
    bool isSwitching() const { return _switching; }

    // The current scene's tag, or null (before the first scene and while one is loading).
    nlohmann::json snapshot() const;

    // A scene template that could not be loaded or built ends the run: the error line names
    // the address, the engine is asked to quit, and this stays set for the app to turn into
    // a non-zero exit status.
    static bool hasFatalError() { return s_fatal; }
    static const std::string& fatalErrorMessage() { return s_fatalMessage; }
    static void clearFatalError();

    engine::Ref<BaseScene> nowScene;
    std::string toTag;
    engine::Ref<engine::ui::Image> curtainImg;

private:
    void _onChangeAniStart();
    void _onChangeSceneStart();
    void _loadScene();
    // `tag` is the address that was loaded (toTag may have moved on meanwhile).
    void _onTemplateLoaded(std::uint64_t switchId, const std::string& tag,
                           std::shared_ptr<engine::TemplateAsset> asset);
    void _onChangeSceneEnd();
    void _onChangeAniEnd();
    // Fades the curtain to `alpha`, then runs `then`; at once when there is nothing to fade.
    void _fadeCurtain(float alpha, std::function<void()> then);
    void _fail(const std::string& line);
    // Wraps a continuation so it does nothing once this manager is gone or a newer step
    // has taken over.
    std::function<void()> _guard(std::function<void()> step);

    bool _switching = false;
    // This switch makes the new scene's pictures in the background and reveals it once they are.
    bool _picturesAhead = false;
    std::uint64_t _switchId = 0;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);

    static inline bool& s_fatal = GameState::field(false);
    static inline std::string& s_fatalMessage = GameState::field(std::string());
};

} // namespace hopspire
