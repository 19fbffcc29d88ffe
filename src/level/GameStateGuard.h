/*
 * Sets the game's process-wide manager pointers and two input flags aside for as long as one
 * object lives. Making it saves them and clears them; destroying it writes the saved values back.
 * Guards have to end in the reverse order of their making, or an older state is overwritten by a
 * newer one.
 */
#pragma once
#include "core/DynamicGameData.h"
#include "core/Game.h"

namespace hopspire::level {

// The game's managers and shared flags are process-wide; a simulated tower must neither see
// nor change those of a game that may be set up in this process.
struct GameStateGuard {
    // These initialisers run before the constructor's body, so they copy the values while they are
    // still set.
    RootRefs* root = Game::root;
    DataMgr* dataMgr = Game::dataMgr;
    GameMgr* gameMgr = Game::gameMgr;
    EventMgr* evnetMgr = Game::evnetMgr;
    SceneMgr* sceneMgr = Game::sceneMgr;
    UnitMgr* unitMgr = Game::unitMgr;
    AudioMgr* audioMgr = Game::audioMgr;
    ResMgr* resMgr = Game::resMgr;
    PlatMgr* platMgr = Game::platMgr;
    SDKMgr* sdkMgr = Game::sdkMgr;
    UIMgr* uiMgr = Game::uiMgr;
    TimerComponent* timer = Game::timer;
    bool stop = DynamicGameData::StopPlayerInput;
    bool inLift = DynamicGameData::InLiftArea;

    GameStateGuard() {
        Game::root = nullptr;
        Game::dataMgr = nullptr;
        Game::gameMgr = nullptr;
        Game::evnetMgr = nullptr;
        Game::sceneMgr = nullptr;
        Game::unitMgr = nullptr;
        Game::audioMgr = nullptr;
        Game::resMgr = nullptr;
        Game::platMgr = nullptr;
        Game::sdkMgr = nullptr;
        Game::uiMgr = nullptr;
        Game::timer = nullptr;
        DynamicGameData::StopPlayerInput = false;
        DynamicGameData::InLiftArea = false;
    }
    // Only pointers are put back: a manager installed in the meantime is dropped from the globals,
    // not deleted here.
    ~GameStateGuard() {
        Game::root = root;
        Game::dataMgr = dataMgr;
        Game::gameMgr = gameMgr;
        Game::evnetMgr = evnetMgr;
        Game::sceneMgr = sceneMgr;
        Game::unitMgr = unitMgr;
        Game::audioMgr = audioMgr;
        Game::resMgr = resMgr;
        Game::platMgr = platMgr;
        Game::sdkMgr = sdkMgr;
        Game::uiMgr = uiMgr;
        Game::timer = timer;
        DynamicGameData::StopPlayerInput = stop;
        DynamicGameData::InLiftArea = inLift;
    }
};

} // namespace hopspire::level
