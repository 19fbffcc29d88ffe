// The game's fast paths (phase lists, the physics synchronisation, routes kept between runs)
// must not change what happens: a scripted run of the practice tower and the autoplay's climb
// of it are compared, position by position in exact bits, with the records in tests/data/same
// made by the game before those paths existed. When a change of the game's behaviour is meant,
// run this test with HOPSPIRE_WRITE_RECORDS=1 to write the records anew, and say so in the
// commit.
#include "app/Autoplay.h"
#include "app/Harness.h"
#include "app/InputScript.h"
#include "level/ClimbRoute.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/ui/UiComponents.h"
#include "scene/scenes/playscene/PlayWorld.h"
#include "support/PlannedRoute.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kRecords = fs::path(HOPSPIRE_TEST_DATA) / "same";

std::string readAll(const fs::path& p) {
    std::ifstream in(p);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Compares the lines with the record, or writes the record when asked to.
void expectRecord(const std::string& name, const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& l : lines) text += l + "\n";
    const fs::path file = kRecords / name;
    if (const char* w = std::getenv("HOPSPIRE_WRITE_RECORDS"); w && *w && std::string(w) != "0") {
        fs::create_directories(kRecords);
        std::ofstream(file) << text;
        return;
    }
    const std::string want = readAll(file);
    ASSERT_FALSE(want.empty()) << "no record " << file;
    if (want == text) return;
    // The first line that differs says where the runs part.
    std::istringstream a(want), b(text);
    std::string la, lb;
    int n = 1;
    while (std::getline(a, la) && std::getline(b, lb) && la == lb) ++n;
    ADD_FAILURE() << name << " differs from the record at line " << n << ":\n  record: " << la << "\n  now:    " << lb;
}

std::string pose(const char* what, engine::Vec3 p, engine::Vec2 v) {
    return fmt::format("{} {:a} {:a} {:a} {:a}", what, p.x, p.y, v.x, v.y);
}

// The practice tower climbed by the scripted touches of the end-to-end test: the frog's pose
// and velocity every ten frames, and the scene.
TEST(SameResults, ScriptedRunOfThePracticeTowerIsTheRecordedOne) {
    PlayWorld w;
    ASSERT_TRUE(w.bootRoot());
    std::string error;
    auto script = hopspire::app::InputScript::parse(
        "play_demo.jsonl", readAll(fs::path(HOPSPIRE_TEST_DATA) / "../e2e/play_demo.jsonl"), error);
    ASSERT_TRUE(script) << error;
    hopspire::app::Harness harness(*w.eng, *w.touch, std::move(*script),
                                   [](engine::SceneObject& o) { return engine::ui::screenCenterOf(o); });
    std::vector<std::string> trace;
    for (int f = 0; f < 2200; ++f) {
        harness.applyFrame(w.eng->frameCount());
        w.eng->runFrame(1.0f / 60);
        if (f % 10 != 0) continue;
        auto* frog = hopspire::DynamicGameData::frog.get();
        auto* rb = frog ? frog->getComponent<engine::Rigidbody2D>() : nullptr;
        const std::string scene = hopspire::Game::sceneMgr ? hopspire::Game::sceneMgr->snapshot().dump() : "";
        trace.push_back(fmt::format("{} {} ", f, scene) +
                        (rb ? pose("frog", frog->transform().position(), rb->velocity()) : std::string("no frog")));
    }
    expectRecord("play_demo_trace.txt", trace);
}

// The autoplay's whole climb of a tower: every landing in order, then the summary.
void expectLandings(const std::string& level, const std::string& record) {
    engine::Log::setConsole(false);
    std::string error;
    auto route = support::plannedRoute(level, error);
    ASSERT_TRUE(route) << error;
    PlayWorld w;
    hopspire::tower::TowerMap::mapOverride = level;
    ASSERT_TRUE(w.bootRoot());
    hopspire::app::Autoplay autoplay(*w.eng, *w.touch, *route, true);
    for (int i = 0; i < 40000 && !w.eng->quitRequested(); ++i) {
        autoplay.beforeFrame(w.eng->frameCount());
        w.eng->runFrame(std::min(1.0f / 60, autoplay.longestFrame()));
    }
    ASSERT_TRUE(autoplay.finished());
    std::vector<std::string> lines = autoplay.landings();
    lines.push_back(autoplay.report());
    expectRecord(record, lines);
}

TEST(SameResults, AutoplayLandsWhereItLandedBeforeOnThePracticeTower) {
    expectLandings("levels/demo", "autoplay_demo_landings.txt");
}

// Planning the whole tower takes tens of CPU seconds: labelled long.
TEST(SameResultsTower, AutoplayLandsWhereItLandedBeforeOnTheTower) {
    expectLandings("levels/tower", "autoplay_tower_landings.txt");
}

} // namespace
