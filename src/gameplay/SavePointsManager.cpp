/*
 * Restores the save points from the save record at start and clears them when RestartGame arrives.
 * The listener added in awake captures this object, so onDestroy has to remove it.
 */
#include "gameplay/SavePointsManager.h"

#include "core/EEvent.h"
#include "core/EventMgr.h"
#include "core/Game.h"
#include "data/DataMgr.h"
#include "gameplay/SavePoint.h"
#include "platform/core/Transform.h"

namespace hopspire {

void SavePointsManager::awake() {
    if (Game::evnetMgr)
        Game::evnetMgr->addListener(EEvent::RestartGame, this,
                                    [this](BaseData* data) { OnRestartGameListener(data); });
}

void SavePointsManager::onDestroy() {
    // The bus would otherwise call into a manager that is gone.
    if (Game::evnetMgr) Game::evnetMgr->removeListener(EEvent::RestartGame, this);
}

void SavePointsManager::start() {
    const SaveData* save = Game::dataMgr ? &Game::dataMgr->SaveData() : nullptr;
    for (std::size_t i = 0; i < savePoints.size(); ++i) {
        SavePoint* p = savePoints[i].get();
        if (!p) continue;
        bool active = false;
        if (save) {
            // A point without an entry in the record starts inactive.
            auto it = save->SavePointsActive().find(static_cast<std::int32_t>(i));
            if (it != save->SavePointsActive().end()) active = it->second;
        }
        p->isActive = active;
        p->RefreshAnimation();
        p->selfPos = p->transform().position();
        // Set last: SavePoint ignores the frog until then, so it cannot compare heights with an
        // unset selfPos.
        p->initEnd = true;
    }
}

void SavePointsManager::OnRestartGameListener(BaseData* /*data*/) {
    for (auto& ref : savePoints) {
        if (SavePoint* p = ref.get()) {
            // selfPos and initEnd stay as they are, so the points can be activated again without
            // another start.
            p->isActive = false;
            p->RefreshAnimation();
        }
    }
}

} // namespace hopspire
