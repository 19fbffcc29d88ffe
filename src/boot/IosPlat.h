#pragma once
#include "boot/BasePlat.h"

namespace hopspire {

class IosPlat : public BasePlat {
public:
    // Nothing to do on this platform yet.
    void init() override;
};

} // namespace hopspire
