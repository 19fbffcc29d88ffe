#pragma once
#include "core/BaseData.h"

#include <cstdint>

namespace hopspire {

// The number of return tokens after a change.
class ChessData : public BaseData {
public:
    explicit ChessData(std::int32_t num) : num(num) {}
    std::int32_t num;
};

} // namespace hopspire
