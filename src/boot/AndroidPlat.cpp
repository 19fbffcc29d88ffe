#include "boot/AndroidPlat.h"

namespace hopspire {

void AndroidPlat::init() {}

} // namespace hopspire
