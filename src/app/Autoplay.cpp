#include "app/Autoplay.h"

#include "core/DynamicGameData.h"
#include "core/Game.h"
#include "core/TLayer.h"
#include "core/TScene.h"
#include "gameplay/MovablePlatform.h"
#include "gameplay/PlayerController.h"
#include "level/SupportRay.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/Touchscreen.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Physics2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/ui/UiComponents.h"
#include "scenes/BaseScene.h"
#include "scenes/SceneMgr.h"
#include "ui/BaseLayer.h"
#include "ui/UIMgr.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string_view>

namespace hopspire::app {

namespace {

// Real seconds between two clicks on the menus, so a layer's opening has run before the next.
constexpr double kClickGap = 0.5;
// Game seconds a timed jump waits for its moving ledge before it goes anyway.
constexpr double kMaxSyncWait = 15;
// A moving ledge counts as in place within this distance (it moves 0.03 per step at 1.5/s).
constexpr float kSyncTolerance = 0.02f;
// Places on one ledge differ in height by less than this.
constexpr float kSameHeight = 0.5f;
// Real seconds the result layer stays on screen before a headless run quits.
constexpr double kResultShown = 1.0;
// Charges a place's ways are followed by: every other hold step to both sides.
constexpr std::size_t kEveryCharge =
    2 * (static_cast<std::size_t>((PlayerController::kMaxForce - PlayerController::kStartForce) /
                                  PlayerController::kForceStep) / 2 + 1);
// Clock sums of 1/60 s frames drift by far less than this.
constexpr double kClockSlack = 1e-4;

// The scene shown, read off the scene manager (its snapshot builds a document each frame).
bool sceneShown(const std::string& tag) {
    BaseScene* scene = Game::sceneMgr ? Game::sceneMgr->nowScene.get() : nullptr;
    return scene && scene->getSceneTag() == tag;
}

bool layerOpen(const std::string& tag) {
    if (!Game::uiMgr) return false;
    BaseLayer* layer = Game::uiMgr->getLayer(tag);
    return layer && layer->object().activeInHierarchy();
}

// The path from the tower's root object, as the route names it.
std::string towerPath(const engine::SceneObject& o, const std::string& tower) {
    const std::string full = o.path();
    const std::string mark = tower + "/";
    if (full.compare(0, mark.size(), mark) == 0) return full;
    const auto at = full.find("/" + mark);
    return at == std::string::npos ? full : full.substr(at + 1);
}

// The floor a ledge belongs to: its "floorN" ancestor in the map's tree; 0 outside any.
int floorOf(const std::string& path) {
    static constexpr std::string_view mark = "/floor";
    for (auto at = path.find(mark); at != std::string::npos; at = path.find(mark, at + 1)) {
        std::size_t end = at + mark.size();
        int n = 0;
        while (end < path.size() && std::isdigit(static_cast<unsigned char>(path[end])))
            n = n * 10 + (path[end++] - '0');
        if (end > at + mark.size() && (end == path.size() || path[end] == '/')) return n;
    }
    return 0;
}

// HOPSPIRE_AUTOPLAY_TRACE=1 logs every physics step of a charge and a flight, the moving
// ledges near the frog with it, to set beside the checker's trace of the same jump.
bool tracing() {
    static const bool on = [] {
        const char* v = std::getenv("HOPSPIRE_AUTOPLAY_TRACE");
        return v && *v && std::string_view(v) != "0";
    }();
    return on;
}

void collectMovers(engine::SceneObject& o, engine::Vec3 near, std::string& out) {
    if (auto* mp = o.getComponent<MovablePlatform>(); mp && o.activeInHierarchy()) {
        const engine::Vec3 p = o.transform().position();
        if (std::fabs(p.x - near.x) < 15 && std::fabs(p.y - near.y) < 15)
            out += fmt::format(" {}=({:.4f},{:.4f} d{:.0f})", o.name, p.x, p.y, mp->direction().x);
    }
    for (auto& ch : o.children()) collectMovers(*ch, near, out);
}

} // namespace

Autoplay::Autoplay(engine::Engine& engine, engine::Touchscreen& touch, level::ClimbRoute route, bool quitAtGoal)
    : engine_(engine), touch_(touch), route_(std::move(route)), quitAtGoal_(quitAtGoal),
      lastFixedTime_(engine.fixedTime()) {}

Autoplay::Summary Autoplay::summary() const {
    if (summary_.reachedGoal) return summary_;
    Summary s = summary_;
    s.frames = engine_.frameCount();
    s.gameTime = engine_.time();
    return s;
}

std::string Autoplay::report() const {
    const Summary s = summary();
    return fmt::format("autoplay: {} after {} frames, game time {:.2f} s, {} jumps",
                       s.reachedGoal ? "reached the goal" : "did not reach the goal", s.frames, s.gameTime, s.jumps);
}

int Autoplay::stepsSinceLastLook() {
    const double now = engine_.fixedTime();
    const int steps = static_cast<int>(std::lround((now - lastFixedTime_) / engine::Engine::FixedDeltaTime));
    lastFixedTime_ = now;
    return steps;
}

engine::SceneObject* Autoplay::moverAt(const std::string& path) {
    // A wait for a ledge looks it up every frame; a search of the whole scene each time would
    // cost more than the frame. The tower keeps its ledges, so the one found stays the one.
    if (engine::SceneObject* known = mover_.get();
        known && path == moverPath_ && known->activeInHierarchy() && !known->destroyRequested())
        return known;
    engine::SceneObject* found = engine_.findByPathSuffix(path);
    moverPath_ = path;
    mover_ = engine::Ref<engine::SceneObject>(found);
    return found;
}

bool Autoplay::click(const std::string& target, int) {
    const double now = engine_.realtimeSinceStartup();
    if (now - lastClickTime_ + kClockSlack < kClickGap) return false;
    engine::SceneObject* o = engine_.findByPathSuffix(target);
    if (!o) return false;
    auto at = engine::ui::screenCenterOf(*o);
    if (!at) return false;
    lastClickTime_ = now;
    touch_.press(*at);
    touch_.release();
    return true;
}

void Autoplay::beforeFrame(int frame) {
    if (summary_.reachedGoal) {
        // The layer has faded in by then, so the last frame shows it whole.
        if (quitAtGoal_ && engine_.realtimeSinceStartup() - goalSeenAt_ + kClockSlack >= kResultShown) engine_.quit();
        return;
    }
    if (layerOpen(TLayer::PassLayer)) {
        if (phase_ == Phase::Holding) touch_.release();
        summary_.reachedGoal = true;
        summary_.frames = engine_.frameCount();
        summary_.gameTime = engine_.time();
        goalSeenAt_ = engine_.realtimeSinceStartup();
        engine::Log::info(report());
        return;
    }
    const bool inPlay = Game::sceneMgr && !Game::sceneMgr->isSwitching() && sceneShown(TScene::GameScene);
    if (!inPlay) {
        stepsSinceLastLook();
        if (Game::sceneMgr && !Game::sceneMgr->isSwitching() && sceneShown(TScene::MainScene) &&
            !click("signInBtn", frame))
            click("MainScene/loginBtn", frame);
        return;
    }
    // The menus come first, but never in the middle of a charge.
    if (phase_ != Phase::Holding && (layerOpen(TLayer::GuideLayer) || layerOpen(TLayer::AdsLayer))) {
        stepsSinceLastLook();
        if (layerOpen(TLayer::GuideLayer)) click("GuideLayer/closeBtn", frame);
        else click("AdsLayer/closeBtn", frame);
        return;
    }
    play();
}

const level::RoutePlace* Autoplay::placeFor(const std::string& support, float localX, engine::Vec3 p) const {
    const level::RoutePlace* place = route_.lookup(support, localX, p);
    // A ray past a ledge's edge finds the ledge below, so one slot can hold places at two
    // heights; a place at another height is no guide, the nearest one is.
    if (!place || std::fabs(place->position.y - p.y) <= kSameHeight) return place;
    float best = std::numeric_limits<float>::max();
    for (const level::RoutePlace& q : route_.places) {
        const float d = std::fabs(q.position.x - p.x) + 4 * std::fabs(q.position.y - p.y);
        if (d < best) {
            best = d;
            place = &q;
        }
    }
    return place;
}

float Autoplay::longestFrame() const {
    constexpr float unlimited = std::numeric_limits<float>::infinity();
    if (summary_.reachedGoal || engine_.timeScale() <= 0) return unlimited;
    // Just short of a second physics step.
    const double room = (2 - static_cast<double>(engine_.fixedStepAlpha())) * engine::Engine::FixedDeltaTime;
    return static_cast<float>((room - 1e-6) / engine_.timeScale());
}

void Autoplay::letGo() {
    touch_.release();
    ++summary_.jumps;
    phase_ = Phase::Flying;
    airborne_ = false;
    stillSteps_ = 0;
    flightSteps_ = 0;
}

void Autoplay::trace(engine::SceneObject& frog, const PlayerController& pc, int steps) {
    auto* rb = frog.getComponent<engine::Rigidbody2D>();
    const engine::Vec3 p = frog.transform().position();
    const engine::Vec2 v = rb ? rb->velocity() : engine::Vec2{};
    std::string movers;
    for (auto& root : engine_.rootObjects()) collectMovers(*root, p, movers);
    engine::Log::info(fmt::format("trace: jump {} step +{} pos ({:.4f}, {:.4f}) rot {:.3f} vel ({:.4f}, {:.4f}) "
                                  "force {:.1f} hold {} jumping {} parent {}{}",
                                  summary_.jumps, steps, p.x, p.y, frog.transform().rotation(), v.x, v.y,
                                  pc.jumpForce(), pc.IsHold(), pc.isJumping(),
                                  frog.transform().parent() ? frog.transform().parent()->object().name : "-",
                                  movers));
}

void Autoplay::noteFloor(const std::string& support) {
    const int floor = floorOf(support);
    if (floor <= floor_) return;
    floor_ = floor;
    engine::Log::info(fmt::format("autoplay: floor {} at frame {}", floor, engine_.frameCount()));
}

// A charge under way: let go once held for the jump's steps.
void Autoplay::hold(const PlayerController& pc, int steps) {
    if (!pc.IsHold()) {
        // A layer opened and dropped the charge; lift the finger and start over.
        touch_.release();
        if (routeStep_ > 0) --routeStep_;
        phase_ = Phase::Waiting;
        stillSteps_ = 0;
        return;
    }
    heldSteps_ += steps;
    if (heldSteps_ >= jump_.holdSteps) letGo();
}

// Rest: the controller has not seen the frog moving for a few physics steps running, the
// same test the checker's simulation uses.
bool Autoplay::atRest(const PlayerController& pc, int steps) {
    if (steps > 0) {
        flightSteps_ += steps;
        if (pc.isJumping()) {
            airborne_ = true;
            stillSteps_ = 0;
        } else {
            // Of a frame's steps only the last is known to be still.
            stillSteps_ += stillSteps_ == 0 ? 1 : steps;
        }
    }
    const bool restedAfterJump = airborne_ || flightSteps_ > 60;
    if (phase_ == Phase::Flying && !restedAfterJump) return false;
    if (stillSteps_ < level::JumpSimulator::kRestSteps || DynamicGameData::StopPlayerInput) return false;
    return true;
}

// Landed: where the frog is, and the jump to make from there (the simulated route's while
// every landing is the simulated one). False when the place is not known.
bool Autoplay::chooseJump(engine::SceneObject& frog) {
    waited_ = 0;
    synced_ = false;
    phase_ = Phase::Waiting;
    waitStart_ = engine_.time();
    auto* physics = engine_.system<engine::Physics2D>();
    const engine::Vec3 p = frog.transform().position();
    auto hit = physics ? level::supportUnder(*physics, frog) : std::nullopt;
    std::string support;
    float localX = 0;
    if (hit && hit->collider) {
        support = towerPath(hit->collider->object(), route_.tower);
        localX = level::localXOn(*hit, frog);
    }
    landings_.push_back(fmt::format("{} {:a} {:a} {:a}", support, p.x, p.y, localX));
    current_ = placeFor(support, localX, p);
    if (!current_) return false;
    noteFloor(support);
    const level::PlaceKey landed = level::keyOf(support, localX, route_.slotWidth);
    // On the simulated route while every landing is the simulated one.
    if (routeStep_ >= 0 && routeStep_ < static_cast<int>(route_.steps.size())) {
        const auto& st = route_.steps[static_cast<std::size_t>(routeStep_)];
        const bool onIt = routeStep_ == 0 ? landed == route_.startKey
                                          : route_.steps[static_cast<std::size_t>(routeStep_ - 1)].lands == landed;
        if (!onIt) routeStep_ = -1;
        else {
            jump_ = st.jump;
            sync_ = st.sync;
        }
    } else {
        routeStep_ = -1;
    }
    if (routeStep_ < 0) {
        // Each landing here takes the next way on; once every way has come back, every
        // charge to both sides in turn, so a place the plan misjudged is left in the end.
        const std::size_t ways = current_->ways.size();
        const std::size_t n = static_cast<std::size_t>(visits_[current_]++) % (ways + kEveryCharge);
        if (n < ways) {
            jump_ = current_->ways[n].jump;
            sync_ = current_->ways[n].sync;
        } else {
            // Counted over all places, so a neighbouring place's turn goes on from here; the
            // strongest first, which get furthest from where the plan went wrong.
            const int k = static_cast<int>(everyCharge_++ % kEveryCharge);
            jump_ = {k % 2 == 1, static_cast<int>(kEveryCharge) - 2 - k / 2 * 2, 0};
            sync_.reset();
        }
    }
    if (!expectedSupport_.empty() && (landed.support != expectedSupport_ || landed.slot != expectedSlot_))
        engine::Log::info(fmt::format("autoplay: came down on {} at ({:.2f}, {:.2f}), not where the route "
                                      "went; going on from here",
                                      support, p.x, p.y));
    return true;
}

// Whether the jump may go now: a planned stand waits until the ledge is in time, then the
// jump's wait.
bool Autoplay::inTime(engine::SceneObject& frog, int steps) {
    // Once in time, the ledge may move on: a planned stand comes after it.
    if (sync_ && !synced_ && engine_.time() - waitStart_ < kMaxSyncWait) {
        const level::MoverPhase& m = *sync_;
        engine::SceneObject* mover = moverAt(m.path);
        auto* mp = mover ? mover->getComponent<MovablePlatform>() : nullptr;
        if (mp) {
            const bool sameWay = (mp->direction().x > 0) == (m.dir > 0);
            // Off the route, a frog riding the ledge goes from where the place's plan went
            // from: its own spot on the ledge may not be the one the plan had.
            const bool riding = routeStep_ < 0 && frog.transform().parent() == &mover->transform();
            const float off = riding ? frog.transform().position().x - current_->position.x
                                     : mover->transform().position().x - m.position.x;
            if (!sameWay || std::fabs(off) > kSyncTolerance) return false;
        }
    }

    // A planned stand on a moving ledge: counted in physics steps from the moment the frog is
    // in time (at once when resting, as simulated).
    if (synced_) waited_ += steps;
    synced_ = true;
    return waited_ >= jump_.waitSteps;
}

// Presses for the chosen jump, and notes where the route expects the frog next.
void Autoplay::press(engine::SceneObject& frog) {
    // The route's touch points are on a 1080 x 2400 screen; a window's screen is smaller.
    const engine::Vec2 at = jump_.right ? level::JumpSimulator::kRightTouch : level::JumpSimulator::kLeftTouch;
    if (tracing()) {
        auto* rb = frog.getComponent<engine::Rigidbody2D>();
        const engine::Vec3 p = frog.transform().position();
        const engine::Vec2 v = rb ? rb->velocity() : engine::Vec2{};
        engine::Log::info(fmt::format("trace: press route step {} {} hold {} wait {} at ({:.4f}, {:.4f}) "
                                      "vel ({:.4f}, {:.4f})",
                                      routeStep_, jump_.right ? "right" : "left", jump_.holdSteps, waited_, p.x,
                                      p.y, v.x, v.y));
    }
    touch_.press({at.x * static_cast<float>(engine_.screenWidth()) / 1080.0f,
                  at.y * static_cast<float>(engine_.screenHeight()) / 2400.0f});
    phase_ = Phase::Holding;
    heldSteps_ = 0;
    // Where the route expects the frog next; compared with the landing.
    if (routeStep_ >= 0) {
        const auto& lands = route_.steps[static_cast<std::size_t>(routeStep_)].lands;
        expectedSupport_ = lands ? lands->support : std::string();
        expectedSlot_ = lands ? lands->slot : 0;
        ++routeStep_;
    } else {
        expectedSupport_ = current_->nextSupport;
        expectedSlot_ = current_->nextSlot;
    }
    // The lightest jump is a tap: held across no step at all.
    if (jump_.holdSteps == 0) letGo();
}

void Autoplay::play() {
    engine::SceneObject* frog = DynamicGameData::frog.get();
    auto* pc = frog ? frog->getComponent<PlayerController>() : nullptr;
    const int steps = stepsSinceLastLook();
    if (!pc) return;
    if (tracing() && steps > 0 && phase_ != Phase::Waiting) trace(*frog, *pc, steps);

    if (phase_ == Phase::Holding) {
        hold(*pc, steps);
        return;
    }
    if (!atRest(*pc, steps)) return;
    if ((phase_ == Phase::Flying || !current_) && !chooseJump(*frog)) return;
    if (!inTime(*frog, steps)) return;
    press(*frog);
}

} // namespace hopspire::app
