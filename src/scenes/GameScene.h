#pragma once
#include "scenes/BaseScene.h"

namespace hopspire {

// The play scene. Ready at once; the climb itself (frog, companion, HUD, restarts and ad
// offers) is not in this build yet, so entering it opens nothing.
class GameScene : public BaseScene {
public:
    void init(callback call) override;
    void onEnterStart() override;
};

} // namespace hopspire
