/*
 * Fills the given registry with the tower's component types: platforms, lifts, triggers, save
 * points, camera helpers and the climb's tracking. Each entry ties a C++ type to the string that
 * templates use for it, and nothing is created here. The frog's controller and visuals are added
 * by registerFrogComponents.
 */
#include "gameplay/GameplayComponents.h"

#include "gameplay/CenterTrigger.h"
#include "gameplay/FloorFraming.h"
#include "gameplay/ClimbTracker.h"
#include "gameplay/DestructiblePlatform.h"
#include "gameplay/LeftTrigger.h"
#include "gameplay/Lift.h"
#include "gameplay/LiftTrigger.h"
#include "gameplay/LockCameraX.h"
#include "gameplay/StartTrigger.h"
#include "gameplay/MovablePlatform.h"
#include "gameplay/Pass.h"
#include "gameplay/PlayerPhysicCheck.h"
#include "gameplay/RightTrigger.h"
#include "gameplay/SavePoint.h"
#include "gameplay/SavePointsManager.h"
#include "platform/core/ComponentRegistry.h"

namespace hopspire {

void registerGameplayComponents(engine::ComponentRegistry& registry) {
    // The string is what templates refer to, so renaming a class here means keeping its string or
    // changing the templates too.
    registry.add<PlayerPhysicCheck>("PlayerPhysicCheck");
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
    registry.add<Pass>("Pass");
    registry.add<ClimbTracker>("ClimbTracker");
    registry.add<LockCameraX>("LockCameraX");
}

} // namespace hopspire
