#pragma once
#include "core/BaseData.h"

#include <cstdint>
#include <memory>

namespace hopspire {

// The frog's height in whole world units.
class ScoreData : public BaseData {
public:
    std::int32_t height = 0;

    static std::shared_ptr<ScoreData> create(std::int32_t height);
};

} // namespace hopspire
