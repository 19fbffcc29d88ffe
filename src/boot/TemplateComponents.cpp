/*
 * Binds the names written in templates to component types, first the engine's groups and then the
 * game's, listed here one by one. assembleGameEngine calls it as its last step, once for every
 * engine it builds. Nothing is created at this point; the registry just learns which type belongs
 * to which name.
 */
#include "boot/TemplateComponents.h"

#include "boot/Root.h"
#include "gameplay/AutoSave.h"
#include "gameplay/CenterTrigger.h"
#include "gameplay/ChargeLook.h"
#include "gameplay/CharacterContainer.h"
#include "gameplay/ClimbTracker.h"
#include "gameplay/DestructiblePlatform.h"
#include "gameplay/FloorFraming.h"
#include "gameplay/IdleBehaviour.h"
#include "gameplay/JumpFxUnit.h"
#include "gameplay/KeepViewOnMap.h"
#include "gameplay/LeftTrigger.h"
#include "gameplay/Lift.h"
#include "gameplay/LiftTrigger.h"
#include "gameplay/LockCameraX.h"
#include "gameplay/MovablePlatform.h"
#include "gameplay/Pass.h"
#include "gameplay/PlayerController.h"
#include "gameplay/PlayerPhysicCheck.h"
#include "gameplay/RightTrigger.h"
#include "gameplay/SavePoint.h"
#include "gameplay/SavePointsManager.h"
#include "gameplay/ShuPianUnit.h"
#include "gameplay/StartTrigger.h"
#include "gameplay/tower/TowerMap.h"
#include "platform/anim/AnimationComponents.h"
#include "platform/anim/StateMachineBehaviour.h"
#include "platform/audio/AudioComponents.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/UiComponents.h"
#include "scenes/BaseScene.h"
#include "scenes/GameScene.h"
#include "scenes/LogoScene.h"
#include "scenes/MainScene.h"
#include "timing/TimerComponent.h"
#include "ui/AdsLayer.h"
#include "ui/BaseLayer.h"
#include "ui/Dialog.h"
#include "ui/EnsureLayer.h"
#include "ui/FPSDisplay.h"
#include "ui/GuideLayer.h"
#include "ui/MainSceneLayer.h"
#include "ui/PassLayer.h"
#include "ui/PrivacyLayer.h"
#include "ui/ReplayButton.h"
#include "ui/ResultStats.h"
#include "ui/SetLayer.h"
#include "ui/SplitBanner.h"
#include "ui/StatsPage.h"
#include "ui/ToggleExtension.h"
#include "ui/UseChessLayer.h"
#include "units/BaseUnit.h"
#include "units/CharacterUnit.h"

namespace hopspire {

// The string is what a template refers to, and it is separate from the class name. Renaming a
// class leaves templates working as long as its string stays, while changing a string means
// changing the templates that use it. A new component needs its header above and a line here.
void registerTemplateComponents(engine::ComponentRegistry& registry) {
    engine::registerPhysicsComponents(registry);
    engine::registerAnimationComponents(registry);
    engine::registerAudioComponents(registry);
    engine::registerRenderComponents(registry);
    engine::ui::registerUiComponents(registry);

    // Start-up, scenes, units, the timer.
    registry.add<Root>("Root");
    // Root also adds this component itself when it wakes, by type and without going through the
    // name.
    registry.add<TimerComponent>("TimerComponent");
    registry.add<BaseScene>("BaseScene");
    registry.add<LogoScene>("LogoScene");
    registry.add<MainScene>("MainScene");
    registry.add<GameScene>("GameScene");
    registry.add<BaseUnit>("BaseUnit");
    registry.add<CharacterUnit>("CharacterUnit");

    // Layers and what they show.
    registry.add<BaseLayer>("BaseLayer");
    // Layers, the widgets placed on them and the pages they show share one flat list of names, so
    // a name must not be reused in another group.
    registry.add<Dialog>("Dialog");
    registry.add<MainSceneLayer>("MainSceneLayer");
    registry.add<AdsLayer>("AdsLayer");
    registry.add<SetLayer>("SetLayer");
    registry.add<EnsureLayer>("EnsureLayer");
    registry.add<UseChessLayer>("UseChessLayer");
    registry.add<PassLayer>("PassLayer");
    registry.add<GuideLayer>("GuideLayer");
    registry.add<PrivacyLayer>("PrivacyLayer");
    registry.add<ToggleExtension>("ToggleExtension");
    registry.add<FPSDisplay>("FPSDisplay");
    registry.add<SplitBanner>("SplitBanner");
    registry.add<StatsPage>("StatsPage");
    registry.add<ResultStats>("ResultStats");
    registry.add<ReplayButton>("ReplayButton");

    // The tower: ledges, triggers, save points, the lift, cameras, the goal.
    registry.add<PlayerPhysicCheck>("PlayerPhysicCheck");
    // Save points and their manager are separate components, each placed by name, as are the lift
    // and its trigger.
    registry.add<SavePoint>("SavePoint");
    registry.add<SavePointsManager>("SavePointsManager");
    registry.add<Lift>("Lift");
    registry.add<LiftTrigger>("LiftTrigger");
    registry.add<MovablePlatform>("MovablePlatform");
    registry.add<DestructiblePlatform>("DestructiblePlatform");
    registry.add<LeftTrigger>("LeftTrigger");
    registry.add<RightTrigger>("RightTrigger");
    registry.add<CenterTrigger>("CenterTrigger");
    registry.add<StartTrigger>("StartTrigger");
    registry.add<FloorFraming>("FloorFraming");
    registry.add<KeepViewOnMap>("KeepViewOnMap");
    registry.add<Pass>("Pass");
    registry.add<ClimbTracker>("ClimbTracker");
    registry.add<LockCameraX>("LockCameraX");
    registry.add<AutoSave>("AutoSave");
    // The class sits in the tower namespace, but its template name carries no prefix. The same
    // string is used in registerGameComponents.
    registry.add<tower::TowerMap>("TowerMap");

    // The frog, its jump effect and its companion.
    registry.add<PlayerController>("PlayerController");
    registry.add<ChargeLook>("ChargeLook");
    registry.add<CharacterContainer>("CharacterContainer");
    registry.add<JumpFxUnit>("JumpFxUnit");
    registry.add<ShuPianUnit>("ShuPianUnit");
    // A state behaviour is not a component, so it goes into the animator's own registry, reached
    // through instance() rather than through the parameter. That registry does not belong to the
    // engine being built, so building a second engine adds the same name to it again.
    engine::StateMachineBehaviourRegistry::instance().add<IdleBehaviour>("IdleBehaviour");
}

} // namespace hopspire
