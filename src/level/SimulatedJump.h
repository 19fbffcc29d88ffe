#pragma once
#include "core/GameState.h"
#include "level/JumpSimulator.h"

#include "platform/core/Vec.h"

#include <string>

namespace engine {
class Collider2D;
class Engine;
class Rigidbody2D;
class SceneObject;
class Touchscreen;
} // namespace engine

namespace hopspire {
class PlayerController;
} // namespace hopspire

namespace hopspire::level {

struct SimulatedTower;
struct JumpScope;

// One simulation on the simulated tower; the frog goes again at the end.
struct SimulatedJump {
    // The game's registry and flags of this jump, apart from any game set up in the process.
    GameStateScope gameState;
    engine::Engine* eng = nullptr;
    engine::Touchscreen* touch = nullptr;
    engine::SceneObject* tower = nullptr;
    engine::SceneObject* frog = nullptr;
    PlayerController* pc = nullptr;
    engine::Rigidbody2D* rb = nullptr;
    engine::Collider2D* frogCollider = nullptr;
    std::string error;

    SimulatedTower& world;
    bool swept = false;
    engine::Vec2 sweepMin{}, sweepMax{};
    JumpScope& scope;
    bool wider = false;

    SimulatedJump(SimulatedTower& w, JumpScope& s, const RestState* from = nullptr);
    ~SimulatedJump();

    // The frog set down where `from` has it (the ledges were set up as they were then when
    // they were built); runs its start.
    void setUp(const RestState& from);

    // As the game sees it: the goal's trigger touched in a physics step. Its box coming near
    // is not enough; a frog that falls back just short of it does not get there.
    bool inGoal() const;

    void trace(int jumps, int n) const;

    void step();

    // The moving parts that are built as they are now; the others as they were at `from`.
    RestState capture(const RestState& from, int step) const;

    // What the frog stands on, as the climber sees it in the game. The rays can reach far
    // below what the jump came near: what they pass is switched on, or chosen for a run
    // again when it is a moving part (then `wider` is set and nothing found).
    void support(Landing& out);
};

} // namespace hopspire::level
