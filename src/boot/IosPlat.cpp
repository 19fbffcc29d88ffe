#include "boot/IosPlat.h"

namespace hopspire {

void IosPlat::init() {}

} // namespace hopspire
