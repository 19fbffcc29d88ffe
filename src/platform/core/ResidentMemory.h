#pragma once
#include <optional>

namespace engine {

// The process's resident memory in kB, as the kernel counts it; nothing where it cannot be read.
std::optional<long> residentMemoryKb();

} // namespace engine
