#include "gameplay/Pass.h"

#include "core/Game.h"
#include "core/TLayer.h"
#include "gameplay/ClimbTracker.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider2D.h"
#include "ui/BaseLayer.h"
#include "ui/UIMgr.h"

namespace hopspire {

void Pass::onTriggerEnter2D(engine::Collider2D& other) {
    if (!other.compareTag("Player")) return;
    if (!Game::uiMgr) {
        engine::Log::error("Pass: no layer manager; the result layer cannot open");
        return;
    }
    // A frog that slid out of the area and back while the result is up finished no second
    // time: the result keeps the climb's figures, not the clock that runs on behind it.
    if (BaseLayer* shown = Game::uiMgr->getLayer(TLayer::PassLayer); shown && shown->object().activeSelf()) return;
    // First, so the result layer shows the finished climb beside the bests.
    ClimbTracker::goalReached();
    Game::uiMgr->openLayer(TLayer::PassLayer, kResultLayerIndex, nullptr);
}

} // namespace hopspire
