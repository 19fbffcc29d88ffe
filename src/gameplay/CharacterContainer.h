#pragma once
#include "platform/core/Component.h"

namespace hopspire {

// Marks the child that holds the frog's visuals; the controller mirrors it to face the
// side of the next jump.
class CharacterContainer : public engine::Component {};

} // namespace hopspire
