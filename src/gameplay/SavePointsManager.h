#pragma once
#include "gameplay/SavePoint.h"
#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/Ref.h"

#include <vector>

namespace hopspire {

class BaseData;

// Holds the level's save points (siblings, in list order) and restores their state from the
// save record when it starts; a restart clears them.
class SavePointsManager : public engine::Component {
public:
    std::vector<engine::Ref<SavePoint>> savePoints;

    void awake() override;
    void start() override;
    void onDestroy() override;
    void OnRestartGameListener(BaseData* data);

    static void describe(engine::Fields<SavePointsManager>& f) {
        f("savePoints", &SavePointsManager::savePoints);
    }
};

} // namespace hopspire
