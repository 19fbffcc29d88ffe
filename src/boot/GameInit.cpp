#include "boot/GameInit.h"

#include "audio/AudioMgr.h"
#include "core/DynamicGameData.h"
#include "core/EventMgr.h"
#include "core/Game.h"
#include "boot/GameMgr.h"
#include "boot/PlatMgr.h"
#include "boot/Root.h"
#include "data/DataMgr.h"
#include "gameplay/tower/TowerMap.h"
#include "platform/core/Log.h"
#include "resources/ResMgr.h"
#include "scenes/SceneMgr.h"
#include "services/SDKMgr.h"
#include "timing/TimerComponent.h"
#include "ui/UIMgr.h"
#include "units/UnitMgr.h"

#include <string>

namespace hopspire {

namespace {
// One line per manager, in start-up order: the order matters (the bus before its first
// listeners, the root before the channel is read), and the log shows it.
void ready(const char* manager) { engine::Log::info(std::string("start-up: ") + manager + " ready"); }
} // namespace

void GameInit::init(Root* theRoot) {
    if (Game::root) {
        engine::Log::error("start-up: the registry is already built; this root is ignored");
        return;
    }
    if (!theRoot) {
        engine::Log::error("start-up: no root given");
        return;
    }
    Game::root = theRoot;
    Game::timer = theRoot->object().getComponent<TimerComponent>();

    Game::sdkMgr = new SDKMgr();
    Game::sdkMgr->Init();
    ready("SDKMgr");

    Game::resMgr = new ResMgr();
    Game::resMgr->init();
    ready("ResMgr");

    Game::evnetMgr = new EventMgr();
    Game::evnetMgr->init();
    ready("EventMgr");

    Game::audioMgr = new AudioMgr();
    Game::audioMgr->init();
    ready("AudioMgr");

    Game::sceneMgr = new SceneMgr();
    Game::sceneMgr->init();
    ready("SceneMgr");

    Game::unitMgr = new UnitMgr();
    Game::unitMgr->init();
    ready("UnitMgr");

    Game::dataMgr = new DataMgr(Root::dataDir);
    Game::dataMgr->Init(tower::TowerMap::mapOverride);
    ready("DataMgr");

    Game::gameMgr = new GameMgr();
    ready("GameMgr");

    Game::platMgr = new PlatMgr();
    Game::platMgr->init();
    ready("PlatMgr");

    Game::uiMgr = new UIMgr();
    Game::uiMgr->init();
    ready("UIMgr");

    Game::gameMgr->start();
}

void GameInit::shutdown() {
    // Reverse order of creation: the save record still talks to the bus when it goes.
    delete Game::uiMgr;
    delete Game::platMgr;
    delete Game::gameMgr;
    delete Game::dataMgr;
    delete Game::unitMgr;
    delete Game::sceneMgr;
    delete Game::audioMgr;
    delete Game::evnetMgr;
    delete Game::resMgr;
    delete Game::sdkMgr;
    // Every field of the run at its first value; the old values go with the temporary.
    GameState().swapWithCurrent();
}

} // namespace hopspire
