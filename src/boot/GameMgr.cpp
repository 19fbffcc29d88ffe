/*
 * Requests the rewarded-video preload ahead of the first scene change; either step is skipped when
 * its manager is absent.
 */
#include "boot/GameMgr.h"

#include "core/Game.h"
#include "core/TScene.h"
#include "scenes/SceneMgr.h"
#include "services/CSJHelper.h"
#include "services/SDKMgr.h"

namespace hopspire {

void GameMgr::start() {
    if (Game::sdkMgr && Game::sdkMgr->CsjHelper) Game::sdkMgr->CsjHelper->PreloadSetAuth();
    if (Game::sceneMgr) Game::sceneMgr->changeScene(TScene::LogoScene);
}

} // namespace hopspire
