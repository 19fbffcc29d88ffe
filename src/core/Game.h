#pragma once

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

// The registry every part of the game reaches the managers through. Filled once at
// start-up and never cleared.
struct Game {
    static inline RootRefs* root = nullptr;
    static inline DataMgr* dataMgr = nullptr;
    static inline GameMgr* gameMgr = nullptr;
    static inline EventMgr* evnetMgr = nullptr;
    static inline SceneMgr* sceneMgr = nullptr;
    static inline UnitMgr* unitMgr = nullptr;
    static inline AudioMgr* audioMgr = nullptr;
    static inline ResMgr* resMgr = nullptr;
    static inline PlatMgr* platMgr = nullptr;
    static inline SDKMgr* sdkMgr = nullptr;
    static inline UIMgr* uiMgr = nullptr;
    static inline TimerComponent* timer = nullptr;

    // Creates and starts every manager in the fixed start-up order, then asks for the logo
    // scene. Runs once, when the root starts.
    static void init(Root* root);
    // Deletes the managers in reverse order of creation, empties every field and resets the
    // run's shared flags and start-up settings, so a test or a benchmark can boot the game
    // again in the same process. The game itself never calls
    // it: nothing is torn down on quit.
    static void shutdown();
};

} // namespace hopspire
