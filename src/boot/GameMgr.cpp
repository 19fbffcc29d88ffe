#include "boot/GameMgr.h"

#include "core/Game.h"
#include "core/TScene.h"
#include "scenes/SceneMgr.h"
#include "services/SDKMgr.h"

#if __has_include("services/CSJHelper.h")
#include "services/CSJHelper.h"
#define HOPSPIRE_HAVE_CSJHELPER 1
#endif

namespace hopspire {

void GameMgr::start() {
#ifdef HOPSPIRE_HAVE_CSJHELPER
    if (Game::sdkMgr && Game::sdkMgr->CsjHelper) Game::sdkMgr->CsjHelper->PreloadSetAuth();
#endif
    if (Game::sceneMgr) Game::sceneMgr->changeScene(TScene::LogoScene);
}

} // namespace hopspire
