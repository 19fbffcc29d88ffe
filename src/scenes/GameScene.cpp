#include "scenes/GameScene.h"

#include "platform/core/Log.h"

namespace hopspire {

void GameScene::init(callback call) { call(); }

void GameScene::onEnterStart() {
    BaseScene::onEnterStart();
    engine::Log::info("GameScene: entered; the climb is not part of this build yet");
}

} // namespace hopspire
