/*
 * Runs the title screen: it fills two counter texts from the time elapsed since a fixed moment,
 * starts the music on entry and handles the login button. The counters are pure functions of the
 * seconds, so nothing is stored or fetched for them. The button's message arrives through
 * onUiMessage, which passes it to onLoginButtonClick.
 */
#include "scenes/MainScene.h"

#include "audio/AudioMgr.h"
#include "core/Game.h"
#include "core/TAudio.h"
#include "core/TScene.h"
#include "platform/core/Engine.h"
#include "platform/core/LocalDateTime.h"
#include "platform/ui/Text.h"
#include "scenes/SceneMgr.h"
#include "services/SDKMgr.h"
#include "services/TapTapHelper.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdint>

namespace hopspire {

namespace {
const engine::LocalDateTime ReferenceMoment{2023, 6, 12, 0, 0, 0};
}

void MainScene::describe(engine::Fields<MainScene>& f) {
    f("incrementalFrog", &MainScene::incrementalFrog);
    f("incrementalRate", &MainScene::incrementalRate);
}

void MainScene::init(callback call) {
    // The scene reports ready at once; the counter texts are filled right after, within the same
    // call.
    call();
    IncrementalCounter();
}

void MainScene::onEnterStart() {
    addListener();
    if (Game::audioMgr) Game::audioMgr->playMusic(TAudio::main, true);
}

void MainScene::onEnterEnd() {}

void MainScene::onLoginButtonClick() {
    if (Game::sdkMgr && Game::sdkMgr->TapTapHelper) {
        Game::sdkMgr->TapTapHelper->InitAntiAddict();
        // Returns without changing scene here; the direct switch below is for running without the
        // helper.
        Game::sdkMgr->TapTapHelper->TryLogin();
        return;
    }
    if (Game::sceneMgr) Game::sceneMgr->changeScene(TScene::GameScene);
}

bool MainScene::onUiMessage(std::string_view message) {
    // False tells the sender that this component has no handler of that name.
    if (message != "onLoginButtonClick") return false;
    onLoginButtonClick();
    return true;
}

double MainScene::secondsSinceReference(const engine::Engine& engine) {
    // The local clock moves in whole seconds with the real time; its fraction comes from there.
    const double real = engine.realtimeSinceStartup();
    // A running time of 12.25 s contributes 0.25.
    const double fraction = real - std::floor(real);
    return static_cast<double>(engine.localNow().toEpochSeconds() - ReferenceMoment.toEpochSeconds()) + fraction;
}

std::string MainScene::frogCountText(double seconds) {
    // Truncation toward zero; the remainder keeps the sign of the seconds.
    const auto whole = static_cast<std::int64_t>(seconds);
    const auto thirds = static_cast<std::int64_t>(seconds / 3);
    // For 10.7 seconds: whole is 10 and leaves 1, thirds is 3, so the count is 1 + 3 + 612 = 616.
    const std::int64_t count = whole % 3 + thirds + 612;
    return fmt::format("已有{}只蛙通过挑战", count);
}

std::string MainScene::passRateText(double seconds) {
    // The sine stays within -1 and 1, so the rate moves between 3 and 5; at 0 seconds it reads
    // 4.00.
    const double rate = std::sin(seconds) + 4;
    return fmt::format("当前通过率{:.2f}%", rate);
}

void MainScene::IncrementalCounter() {
    // One clock reading serves both texts, so they describe the same moment. A text that is not
    // set is skipped.
    const double t = secondsSinceReference(engine());
    if (auto* text = incrementalFrog.get()) text->text = frogCountText(t);
    if (auto* text = incrementalRate.get()) text->text = passRateText(t);
}

} // namespace hopspire
