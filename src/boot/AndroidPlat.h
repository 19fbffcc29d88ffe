#pragma once
#include "boot/BasePlat.h"

namespace hopspire {

class AndroidPlat : public BasePlat {
public:
    // Nothing to do on this platform yet.
    void init() override;
};

} // namespace hopspire
