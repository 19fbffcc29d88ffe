#pragma once
#include <cstdint>

namespace hopspire {

// Where the build is published: it decides which outside services start.
enum class PublishChannel : std::int32_t { None = 0, Android = 1, IOS = 2 };

} // namespace hopspire
