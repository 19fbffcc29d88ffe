#pragma once
#include "level/ClimbRoute.h"
#include "platform/core/Ref.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Engine;
class SceneObject;
class Touchscreen;
} // namespace engine

namespace hopspire {
class PlayerController;
}

namespace hopspire::app {

// Climbs the tower the way a player would: clicks the login button through the raycaster
// (and the store's sign-in button when its overlay asks), closes the guide and any ad offer
// by their close buttons, then charge-jumps by pressing and releasing the touch screen on
// the side's half for the route's number of physics steps. After every landing it looks up where the frog really is, so a landing off the
// route is followed from there. It never uses a return token.
class Autoplay {
public:
    struct Summary {
        bool reachedGoal = false;
        int frames = 0;
        float gameTime = 0;
        int jumps = 0;
    };

    // `quitAtGoal`: ask the engine to quit a second after the result layer opened (headless runs).
    Autoplay(engine::Engine& engine, engine::Touchscreen& touch, level::ClimbRoute route, bool quitAtGoal);

    // Call before each frame runs, like the input script.
    void beforeFrame(int frame);
    // The longest real time the coming frame may last while the climb goes on: one physics
    // step's worth. A finger only acts between frames, and the climber looks at every step
    // (the charge, a moving ledge's place, the still steps of a landing) as the checker's
    // simulation does, so the climb lands the same way at any frame rate; a slow window
    // plays it slower than real time. Fixed 1/60 s frames never exceed it.
    float longestFrame() const;
    bool finished() const { return summary_.reachedGoal; }
    // Frames and game time of the climb up to the frame the result layer was seen open, and
    // the jumps made; the current figures while the climb goes on.
    Summary summary() const;
    // One line with the summary.
    std::string report() const;
    // Every place the frog came to rest on, in order: the ledge and the exact position.
    const std::vector<std::string>& landings() const { return landings_; }

private:
    enum class Phase { Waiting, Holding, Flying };
    void menus(int frame);
    bool click(const std::string& target, int frame);
    // One look at the frog before a frame: the charge held, the landing awaited, the next jump
    // chosen, timed and pressed.
    void play();
    void hold(const PlayerController& pc, int steps);
    bool atRest(const PlayerController& pc, int steps);
    bool chooseJump(engine::SceneObject& frog);
    bool inTime(engine::SceneObject& frog, int steps);
    void press(engine::SceneObject& frog);
    int stepsSinceLastLook();
    void noteFloor(const std::string& support);
    const level::RoutePlace* placeFor(const std::string& support, float localX, engine::Vec3 p) const;
    void letGo();
    engine::SceneObject* moverAt(const std::string& path);
    void trace(engine::SceneObject& frog, const PlayerController& pc, int steps);

    engine::Engine& engine_;
    engine::Touchscreen& touch_;
    level::ClimbRoute route_;
    bool quitAtGoal_;
    Summary summary_;
    Phase phase_ = Phase::Waiting;
    double lastFixedTime_ = 0;
    int stillSteps_ = 0;
    bool airborne_ = false;
    int heldSteps_ = 0;
    int flightSteps_ = 0;
    // Physics steps stood still since the jump to make was chosen.
    int waited_ = 0;
    bool synced_ = false;
    // Charges tried in turn where a place's ways all came back.
    std::size_t everyCharge_ = 0;
    // Game time at which the wait for a timed jump began.
    double waitStart_ = 0;
    // Real time of the last menu click; menus may stop game time.
    double lastClickTime_ = -1000;
    int floor_ = 0;
    double goalSeenAt_ = 0;
    std::string expectedSupport_;
    int expectedSlot_ = 0;
    // The next step of the simulated route; -1 once a landing left it.
    int routeStep_ = 0;
    // Landings per place, off the simulated route: the n-th visit takes the n-th way on.
    std::map<const level::RoutePlace*, int> visits_;
    level::Jump jump_;
    std::optional<level::MoverPhase> sync_;
    const level::RoutePlace* current_ = nullptr;
    std::vector<std::string> landings_;
    std::string moverPath_;
    engine::Ref<engine::SceneObject> mover_;
};

} // namespace hopspire::app
