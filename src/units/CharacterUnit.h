#pragma once
#include "units/BaseUnit.h"

namespace hopspire {

// The frog. Adds nothing to the base: its template carries the gameplay components.
class CharacterUnit : public BaseUnit {};

} // namespace hopspire
