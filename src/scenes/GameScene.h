#pragma once
#include "platform/core/Ref.h"
#include "scenes/BaseScene.h"

namespace engine {
class SceneObject;
}

namespace hopspire {

class BaseData;
class BaseUnit;
class ShuPianUnit;

// The play scene: takes the frog and the companion from the unit pool, points the follow
// cameras at the frog, puts it where the save record left it, opens the HUD (and the guide
// until it has been finished once), restarts the climb in place and shows ad offers.
class GameScene : public BaseScene {
public:
    void init(callback call) override;
    void onEnterStart() override;
    void onEnterEnd() override;
    void onExitEnd() override;

    BaseUnit* character() const { return _Character.get(); }
    ShuPianUnit* shuPian() const { return _ShuPian.get(); }

private:
    engine::SceneObject* InitMainSceneCharacter();
    void InitShuPian();
    void RestartGame();
    void RestartGameListener(BaseData* data);
    void OnPlayAdsListener(BaseData* data);

    engine::Ref<BaseUnit> _Character;
    engine::Ref<ShuPianUnit> _ShuPian;
};

} // namespace hopspire
