/*
 * Drives the game's life from the root component's callbacks. Waking prepares what start-up looks
 * up, starting builds the managers and then sizes the cameras, and pausing or quitting saves
 * through the data manager.
 */
#include "boot/Root.h"

#include "boot/GameInit.h"

#include "core/Game.h"
#include "data/DataMgr.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/render/VirtualCamera.h"
#include "services/YMHelper.h"
#include "timing/TimerComponent.h"

namespace hopspire {

void Root::describe(engine::Fields<Root>& f) {
    // The fields live in RootRefs; the template names them on the root.
    using SceneRef = engine::Ref<engine::SceneObject>;
    using CameraRef = engine::Ref<engine::VirtualCamera>;
    // A pointer to an inherited member has the base class's type, so each cast turns it into a
    // member of Root, the type this field list is for.
    f("UIRoot", static_cast<SceneRef Root::*>(&Root::UIRoot));
    f("curtain", static_cast<SceneRef Root::*>(&Root::curtain));
    f("virtualCam", static_cast<CameraRef Root::*>(&Root::virtualCam));
    f("nearCam", static_cast<CameraRef Root::*>(&Root::nearCam));
    f("rightCam", static_cast<CameraRef Root::*>(&Root::rightCam));
    f("leftCam", static_cast<CameraRef Root::*>(&Root::leftCam));
    f("SDKChannel", static_cast<PublishChannel Root::*>(&Root::SDKChannel));
}

void Root::awake() {
    if (channelOverride) SDKChannel = *channelOverride;
    engine().setTargetFrameRate(60);
    // The timer must be added here, before start, because GameInit looks it up on this object
    // while building the registry.
    object().addComponent<TimerComponent>();
}

void Root::start() {
    GameInit::init(this);
    sizeCameras();
    // The SDK manager is created by GameInit::init, so this call has to come after it.
    if (Game::sdkMgr && Game::sdkMgr->YMHelper) Game::sdkMgr->YMHelper->RecordGameStart();
}

float Root::followCameraSize(int screenWidth, int screenHeight) {
    if (screenWidth <= 0 || screenHeight <= 0) return DEFAULT_SIZE;
    // Both sides are cast because integer division would give 0 for a portrait screen. At 1080 x
    // 2400 the aspect is 0.45 and the size stays 26.5; at 1080 x 1920 it is 0.5625, giving 0.8 x
    // 26.5 = 21.2.
    const float aspect = static_cast<float>(screenWidth) / static_cast<float>(screenHeight);
    return DESIGN_SCREEN_RATIO / aspect * DEFAULT_SIZE;
}

void Root::sizeCameras() {
    const float size = followCameraSize(engine().screenWidth(), engine().screenHeight());
    if (virtualCam) virtualCam->lens.orthographicSize = size;
    // For that 21.2 the near camera gets 20.7.
    if (nearCam) nearCam->lens.orthographicSize = size - 0.5f;
}

// The pause save is written on the data manager's worker: a save file locked by another
// program must not hold up the frame.
void Root::onApplicationPause(bool paused) {
    if (paused && Game::dataMgr) Game::dataMgr->SaveInBackground(true);
}

void Root::onApplicationQuit() {
    if (!Game::dataMgr) return;
    // Unlike the pause save, this one uses the plain Save, and it comes before Close.
    Game::dataMgr->Save();
    Game::dataMgr->Close();
}

} // namespace hopspire
