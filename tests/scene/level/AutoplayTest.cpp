#include "app/Autoplay.h"
#include "level/ClimbRoute.h"
#include "scene/scenes/playscene/PlayWorld.h"
#include "support/PlannedRoute.h"
#include "ui/BaseLayer.h"
#include "ui/UIMgr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

using hopspire::app::Autoplay;

struct Climb {
    Autoplay::Summary summary;
    bool passOpen = false;
    bool guideOpen = true;
    float frogY = 0;
    // Where the frog came down off the route, in order: the same climb lands the same way.
    std::vector<std::string> detours;
};

// Real seconds of frame `i`; the climber may shorten it, as the window's loop lets it.
using FrameTimes = std::vector<float>;

// A whole climb from a fresh data folder: the title's login, the guide, the offers, the tower.
Climb climb(const hopspire::level::ClimbRoute& route, int maxFrames, const FrameTimes& frames = {1.0f / 60}) {
    Climb out;
    engine::LogCapture log;
    PlayWorld w;
    auto asset = std::dynamic_pointer_cast<engine::TemplateAsset>(w.loader->loadNow("Root"));
    if (!asset || !(w.rootObj = engine::instantiate(*w.eng, *asset))) {
        ADD_FAILURE() << "the root does not build";
        return out;
    }
    Autoplay autoplay(*w.eng, *w.touch, route, true);
    for (int i = 0; i < maxFrames && !w.eng->quitRequested(); ++i) {
        autoplay.beforeFrame(w.eng->frameCount());
        const float dt = frames[static_cast<std::size_t>(i) % frames.size()];
        w.eng->runFrame(std::min(dt, autoplay.longestFrame()));
    }
    out.summary = autoplay.summary();
    using hopspire::Game;
    auto open = [](const std::string& tag) {
        auto* l = Game::uiMgr ? Game::uiMgr->getLayer(tag) : nullptr;
        return l && l->object().activeInHierarchy();
    };
    out.passOpen = open("PassLayer");
    out.guideOpen = open("GuideLayer");
    if (auto* frog = hopspire::DynamicGameData::frog.get()) out.frogY = frog->transform().position().y;
    for (const auto& line : log.lines())
        if (line.text.rfind("autoplay: came down", 0) == 0) out.detours.push_back(line.text);
    return out;
}

class AutoplayClimb : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        engine::Log::setConsole(false);
        // The practice tower, the one PlayWorld plays.
        route_ = support::plannedRoute("levels/demo", error_);
        engine::Log::setConsole(true);
    }
    static void TearDownTestSuite() {
        route_.reset();
        reference_.reset();
    }
    // The climb at fixed 1/60 s frames, as headless runs play it.
    static const Climb& reference() {
        if (!reference_) reference_ = climb(*route_, kMaxFrames);
        return *reference_;
    }
    void SetUp() override { ASSERT_TRUE(route_) << error_; }

    static constexpr int kMaxFrames = 30000;
    static inline std::optional<hopspire::level::ClimbRoute> route_;
    static inline std::string error_;
    static inline std::optional<Climb> reference_;
};

TEST_F(AutoplayClimb, ClimbsFromTheTitleToTheResultLayerTheSameWayTwice) {
    const Climb& a = reference();
    std::cout << "frames " << a.summary.frames << ", game time " << a.summary.gameTime << " s, jumps "
              << a.summary.jumps << "\n";
    EXPECT_TRUE(a.summary.reachedGoal);
    EXPECT_TRUE(a.passOpen);
    EXPECT_FALSE(a.guideOpen);
    EXPECT_GT(a.frogY, 40);
    EXPECT_GE(a.summary.jumps, static_cast<int>(route_->fromStart.size()));
    // The checker simulates each jump with the game's own pieces from the moment it starts
    // (moving ledges mid-leg, a frog carried by one, the goal's trigger): the game lands
    // every one of them where the simulation did, so the climb is the simulated route.
    EXPECT_TRUE(a.detours.empty()) << a.detours.front();
    EXPECT_EQ(a.summary.jumps, static_cast<int>(route_->fromStart.size()));

    if (!a.summary.reachedGoal) return;
    const Climb b = climb(*route_, kMaxFrames);
    EXPECT_EQ(a.summary.frames, b.summary.frames);
    EXPECT_EQ(a.summary.jumps, b.summary.jumps);
    EXPECT_EQ(a.summary.gameTime, b.summary.gameTime);
    EXPECT_EQ(a.detours, b.detours);
}

// A window's frames are longer or shorter than 1/60 s and uneven; a frame may run several
// physics steps. The charges, the timed jumps and the landings must still fall on the same
// steps, so the climb lands exactly as it does at 1/60 s.
TEST_F(AutoplayClimb, ClimbsTheSameWayWhateverTheFrames) {
    const Climb& ref = reference();
    ASSERT_TRUE(ref.summary.reachedGoal);
    struct Case {
        const char* name;
        FrameTimes frames;
    };
    const Case cases[] = {
        {"30 fps", {1.0f / 30}},
        {"uneven, up to ten steps a frame", {0.004f, 0.016f, 0.05f, 0.011f, 0.2f, 0.033f, 0.0f, 0.07f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Climb run = climb(*route_, kMaxFrames * 4, c.frames);
        EXPECT_TRUE(run.summary.reachedGoal);
        EXPECT_TRUE(run.passOpen);
        EXPECT_EQ(run.summary.jumps, ref.summary.jumps);
        EXPECT_EQ(run.detours, ref.detours);
        // The goal is only seen between frames, and the menus are clicked on the real clock.
        EXPECT_NEAR(run.summary.gameTime, ref.summary.gameTime, 1.0);
    }
}

// Off the simulated route the climber goes by the places' ways. Places whose every way brings
// the frog back (plans made from another spot in the slot) must not hold the climb: once the
// ways have come back, other charges are tried until the frog gets somewhere else.
TEST_F(AutoplayClimb, LeavesPlacesWhoseWaysBringItBack) {
    // A tap towards the wall: on the start floor it comes down on that floor, and at the wall
    // where it began.
    const hopspire::level::RoutePlace::Way back{{false, 0, 0}, std::nullopt};
    hopspire::level::ClimbRoute route = *route_;
    route.steps.clear();
    for (auto& p : route.places)
        if (p.support == route.startKey.support) p.ways = {back};
    const Climb run = climb(route, kMaxFrames);
    EXPECT_TRUE(run.summary.reachedGoal);
    EXPECT_TRUE(run.passOpen);
    ASSERT_FALSE(run.detours.empty());
    EXPECT_NE(run.detours.front().find(route.startKey.support), std::string::npos) << run.detours.front();
}

} // namespace
