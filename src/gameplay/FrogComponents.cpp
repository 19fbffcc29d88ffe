/*
 * Registers the frog's component types in the given registry, and its idle behaviour in a separate
 * global one that animation assets use.
 */
#include "gameplay/FrogComponents.h"

#include "gameplay/ChargeLook.h"
#include "gameplay/CharacterContainer.h"
#include "gameplay/IdleBehaviour.h"
#include "gameplay/JumpFxUnit.h"
#include "gameplay/PlayerController.h"
#include "gameplay/ShuPianUnit.h"
#include "platform/core/ComponentRegistry.h"
#include "ui/UIMgr.h"

namespace hopspire {

void registerFrogComponents(engine::ComponentRegistry& registry) {
    registry.add<PlayerController>("PlayerController");
    registry.add<ChargeLook>("ChargeLook");
    registry.add<CharacterContainer>("CharacterContainer");
    registry.add<JumpFxUnit>("JumpFxUnit");
    registry.add<ShuPianUnit>("ShuPianUnit");
    engine::StateMachineBehaviourRegistry::instance().add<IdleBehaviour>("IdleBehaviour");
    // Stores the function's address without calling it; UIMgr can then drop a charge through this
    // pointer.
    UIMgr::dropFrogCharge = &PlayerController::dropCharge;
}

} // namespace hopspire
