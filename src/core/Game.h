#pragma once
#include "core/GameState.h"

namespace hopspire {

class Root;
class RootRefs;
class DataMgr;
class GameMgr;
class EventMgr;
class SceneMgr;
class UnitMgr;
class AudioMgr;
class ResMgr;
class PlatMgr;
class SDKMgr;
class UIMgr;
class TimerComponent;

// The registry every part of the game reaches the managers through. Filled at start-up
// (GameInit, in boot); its
// fields belong to the GameState, so a test or a level check runs with one of its own.
struct Game {
    static inline RootRefs*& root = GameState::field<RootRefs*>(nullptr);
    static inline DataMgr*& dataMgr = GameState::field<DataMgr*>(nullptr);
    static inline GameMgr*& gameMgr = GameState::field<GameMgr*>(nullptr);
    static inline EventMgr*& evnetMgr = GameState::field<EventMgr*>(nullptr);
    static inline SceneMgr*& sceneMgr = GameState::field<SceneMgr*>(nullptr);
    static inline UnitMgr*& unitMgr = GameState::field<UnitMgr*>(nullptr);
    static inline AudioMgr*& audioMgr = GameState::field<AudioMgr*>(nullptr);
    static inline ResMgr*& resMgr = GameState::field<ResMgr*>(nullptr);
    static inline PlatMgr*& platMgr = GameState::field<PlatMgr*>(nullptr);
    static inline SDKMgr*& sdkMgr = GameState::field<SDKMgr*>(nullptr);
    static inline UIMgr*& uiMgr = GameState::field<UIMgr*>(nullptr);
    static inline TimerComponent*& timer = GameState::field<TimerComponent*>(nullptr);
};

} // namespace hopspire
