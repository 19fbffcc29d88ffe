#pragma once
#include "boot/BasePlat.h"

#include <memory>

namespace hopspire {

// Picks the platform hook for the platform the game runs on.
class PlatMgr {
public:
    // Android and iPhone get their hook; anywhere else plat stays empty.
    void init();

    std::unique_ptr<BasePlat> plat;
};

} // namespace hopspire
