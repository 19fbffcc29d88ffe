/*
 * Registers the game's components under the names that templates use. Root, scenes, units and the
 * timer are added directly, while the layer, screen, gameplay and frog groups come from functions
 * of their own.
 */
#include "boot/GameComponents.h"

#include "boot/Root.h"
#include "gameplay/AutoSave.h"
#include "gameplay/FrogComponents.h"
#include "gameplay/GameplayComponents.h"
#include "gameplay/tower/TowerMap.h"
#include "platform/core/ComponentRegistry.h"
#include "scenes/BaseScene.h"
#include "scenes/GameScene.h"
#include "scenes/LogoScene.h"
#include "scenes/MainScene.h"
#include "timing/TimerComponent.h"
#include "ui/LayerComponents.h"
#include "ui/ScreenComponents.h"
#include "units/BaseUnit.h"
#include "units/CharacterUnit.h"

namespace hopspire {

void registerGameComponents(engine::ComponentRegistry& registry) {
    registry.add<Root>("Root");
    registry.add<TimerComponent>("TimerComponent");
    registry.add<BaseScene>("BaseScene");
    registry.add<LogoScene>("LogoScene");
    registry.add<MainScene>("MainScene");
    registry.add<GameScene>("GameScene");
    registry.add<BaseUnit>("BaseUnit");
    registry.add<CharacterUnit>("CharacterUnit");
    // These four functions choose their own names, so look there too before adding a name here.
    // The list in registerTemplateComponents repeats the directly added ones, and a renamed
    // component has to change in both.
    registerLayerComponents(registry);
    registerScreenComponents(registry);
    registerGameplayComponents(registry);
    registerFrogComponents(registry);
    registry.add<AutoSave>("AutoSave");
    registry.add<tower::TowerMap>("TowerMap");
}

} // namespace hopspire
