/*
 * Shows preload progress and requests the title scene when three conditions meet: preloads
 * complete, the reveal finished and the wait over. onEnterEnd sets the second and starts a
 * countdown for the third; update checks them all each time it runs.
 */
#include "scenes/LogoScene.h"

#include "core/Game.h"
#include "core/TScene.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "resources/ResMgr.h"
#include "scenes/SceneMgr.h"
#include "timing/Countdown.h"
#include "timing/TimerComponent.h"

#include <algorithm>
#include <string>

namespace hopspire {

void LogoScene::describe(engine::Fields<LogoScene>& f) {
    f("waitTime", &LogoScene::waitTime);
    f("progressFill", &LogoScene::progressFill);
    f("progressText", &LogoScene::progressText);
}

void LogoScene::init(callback call) {
    showProgress();
    call();
}

void LogoScene::onEnterEnd() {
    isEnterFinish = true;
    if (!Game::timer) {
        // With no timer there is no wait, so update depends on the preloads alone.
        waitTime = 0;
        return;
    }
    engine::Ref<LogoScene> self(this);
    Game::timer->Countdown(waitTime)
        ->OnStop([self] {
            // The scene may be gone when the countdown stops, so it is reached through a Ref that
            // is tested first.
            if (self) self->waitTime = 0;
        })
        .Launch();
}

void LogoScene::onExitStart() { removeListener(); }

void LogoScene::update(float) {
    showProgress();
    // The exact comparison works because waitTime is assigned 0 and not counted down in steps.
    if (Game::resMgr && Game::resMgr->isPreLoadFinish && isEnterFinish && waitTime == 0) {
        if (Game::sceneMgr) Game::sceneMgr->changeScene(TScene::MainScene);
        // Cleared so later updates do not request the switch again.
        isEnterFinish = false;
    }
}

void LogoScene::showProgress() {
    const int loaded = Game::resMgr ? Game::resMgr->loadCount : 0;
    const int total = Game::resMgr ? Game::resMgr->totalCount : 0;
    // A total of 0 gives an empty bar instead of a division by zero; 7 of 21 gives about 0.33.
    const float share = total > 0 ? std::clamp(static_cast<float>(loaded) / static_cast<float>(total), 0.0f, 1.0f)
                                  : 0.0f;
    if (auto* fill = progressFill.get()) fill->anchorMax.x = share;
    if (auto* text = progressText.get()) text->text = std::to_string(loaded) + "/" + std::to_string(total);
}

} // namespace hopspire
