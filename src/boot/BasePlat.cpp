#include "boot/BasePlat.h"

namespace hopspire {

void BasePlat::init() {}

} // namespace hopspire
