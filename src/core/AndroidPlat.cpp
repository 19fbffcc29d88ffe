#include "core/AndroidPlat.h"

namespace hopspire {

void AndroidPlat::init() {}

} // namespace hopspire
