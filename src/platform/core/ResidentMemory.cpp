#include "platform/core/ResidentMemory.h"

#include <fstream>

#include <unistd.h>

namespace engine {

std::optional<long> residentMemoryKb() {
    // statm: total and resident size in pages; cheaper to read than status.
    std::ifstream statm("/proc/self/statm");
    long total = 0, resident = 0;
    if (!(statm >> total >> resident)) return std::nullopt;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

} // namespace engine
