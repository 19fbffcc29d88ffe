#pragma once
#include "platform/core/Vec.h"

#include <nlohmann/json_fwd.hpp>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine {
class AssetCatalog;
class TemplateAsset;
} // namespace engine

namespace hopspire::level {

// Where a moving ledge is and where it is heading at one moment.
struct MoverPhase {
    std::string path;
    engine::Vec3 position{};
    float dir = 1;
    engine::Vec3 target{};
    bool operator==(const MoverPhase&) const = default;
};

// How far a crumbling ledge has got at one moment.
struct CrumbleState {
    std::string path;
    float delayCounter = 0;
    bool destructing = false;
    float disapearCounter = 0;
};

// The frog standing still somewhere on the tower, with the moving parts as they are then.
struct RestState {
    engine::Vec3 frog{};
    // Physics steps since the tower was built.
    int step = 0;
    std::vector<MoverPhase> movers;
    std::vector<CrumbleState> crumbles;
    // The object the frog rides (a moving ledge) when it has one; empty otherwise. A frog
    // already carried moves with its ledge from the first step on, a frog set down beside
    // it only once their touch is seen, a step late.
    std::string carrier;
};

// One charge-jump as a finger makes it: the side of the screen and how many physics steps
// the press lasts (each adds 0.5 to the charge of 5), after standing still for `waitSteps`
// steps (on a moving ledge, where the frog is when it goes matters).
struct Jump {
    bool right = true;
    int holdSteps = 0;
    int waitSteps = 0;
    float charge() const;
    bool operator==(const Jump&) const = default;
};

struct Landing {
    enum class Kind { Rest, Goal, Lost };
    Kind kind = Kind::Lost;
    RestState at;
    // The object of the solid collider under the frog, and the frog's x relative to it.
    std::string support;
    float localX = 0;
};

class WorkerPool;
struct JumpScope;
struct MapNode;
struct SimulatedTower;

// A tower built from the level pieces, run headless with the game's own components and
// physics: each jump is simulated on the part of the tower around its start, its moving
// parts built afresh and set up as they were at that moment.
// It keeps an engine of its own, and the engine is one per process: destroy the simulator
// before the game's engine is made.
class JumpSimulator {
public:
    // Frames of the simulation: one physics step each.
    static constexpr int kRestSteps = 5;
    static constexpr int kMaxFlightSteps = 1500;
    // The touch points of a left and a right press (1080 x 2400 screen).
    static constexpr engine::Vec2 kLeftTouch{280, 1700};
    static constexpr engine::Vec2 kRightTouch{800, 1700};

    // `tower` is a template tree like the play scene's; its root's own components are not
    // built (the scene behaviour needs the whole game). Null with `error` set on failure.
    static std::unique_ptr<JumpSimulator> create(const std::filesystem::path& assets, const nlohmann::json& tower,
                                              std::string& error);
    // The tower of a catalog template (the play scene: "GameScene"). A node with a TowerMap
    // component gets its map's pieces; `level`, when given, is the map every such node reads.
    static std::unique_ptr<JumpSimulator> fromCatalog(const std::filesystem::path& assets, const std::string& address,
                                                   std::string& error, const std::string& level = {});
    ~JumpSimulator();

    // The frog set down at `frog` and left to settle.
    Landing settle(engine::Vec3 frog);
    Landing jump(const RestState& from, Jump jump);
    // Many jumps at once, spread over the worker processes; the landings in the order asked.
    using Task = std::pair<RestState, Jump>;
    std::vector<Landing> jumps(const std::vector<Task>& tasks);
    // Worker processes for `jumps`: each is a copy of this world as it is when the first
    // batch runs. 0 or 1: every jump in this process.
    void setWorkers(int workers);
    int workers() const { return workers_; }
    // Every jump with the whole tower built: slow; the reference the usual way must agree with.
    void setWholeTower(bool whole) { whole_ = whole; }
    int simulations() const { return simulations_; }
    // Logs every step of the jumps run in this process: the frog, the charge and the moving
    // ledges near it, in the climber's trace format.
    void setTrace(bool on) { trace_ = on; }
    // Jumps that came near a moving part left out around their start and ran again with it.
    int widened() const { return widened_; }
    // The name of the tower's root object: the first name of every path in its landings.
    const std::string& towerName() const { return towerName_; }

    // What the tower is made of, for drawing: solid boxes and goal areas (min x, min y, max x, max y).
    struct Box {
        engine::Vec2 min, max;
        bool goal = false;
        bool moving = false;
    };
    const std::vector<Box>& boxes() const { return boxes_; }

private:
    JumpSimulator() = default;
    static std::unique_ptr<JumpSimulator> build(const std::filesystem::path& assets, const nlohmann::json& tower,
                                             const std::string& level, std::string& error);
    Landing run(const RestState& from, const Jump* jump);
    Landing runIn(const RestState& from, const Jump* jump, JumpScope& scope, bool& wider);

    std::unique_ptr<engine::AssetCatalog> catalog_;
    std::shared_ptr<engine::TemplateAsset> tower_;
    std::unique_ptr<SimulatedTower> simulated_;
    std::vector<Box> boxes_;
    int simulations_ = 0;
    int widened_ = 0;
    int workers_ = 0;
    bool whole_ = false;
    bool trace_ = false;
    std::unique_ptr<WorkerPool> pool_;
    std::string towerName_;
};

} // namespace hopspire::level
