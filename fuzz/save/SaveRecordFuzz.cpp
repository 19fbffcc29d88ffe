#include "data/SaveData.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Any text either becomes a record or is refused with a reason; a record that was accepted
// writes out to a text that reads back to the very same record.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto record = hopspire::SaveData::fromJson(text, error);
    if (!record) {
        if (error.empty()) __builtin_trap();
        return 0;
    }
    const std::string written = record->toJsonText();
    std::string again;
    auto back = hopspire::SaveData::fromJson(written, again);
    if (!back || back->toJsonText() != written) __builtin_trap();
    return 0;
}
