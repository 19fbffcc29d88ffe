#include "core/BasePlat.h"

namespace hopspire {

void BasePlat::init() {}

} // namespace hopspire
