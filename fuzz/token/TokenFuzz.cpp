// Any bytes as the client token file: no token, or the 40 letters and digits of its first
// line; whatever the file holds, no log line carries any of it.
#include "platform/core/Log.h"
#include "platform/services/ServiceSettings.h"

#include "ScratchFolder.h"

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>

namespace {
const std::filesystem::path& file() {
    static const fuzzing::ScratchFolder scratch{"fuzz-token"};
    static const std::filesystem::path f = scratch.path() / "token";
    return f;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::Log::setConsole(false);
    std::ofstream(file(), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    std::filesystem::permissions(file(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    engine::LogCapture log;
    engine::Secret token = engine::ServiceSettings::findClientToken(
        {[](const char*) -> const char* { return nullptr; }, file()});
    std::string value;
    token.use([&](std::string_view v) { value = v; });
    if (!value.empty()) {
        if (value.size() != 40) __builtin_trap();
        for (unsigned char c : value)
            if (!std::isalnum(c)) __builtin_trap();
    }
    // A line may name the file, never what is in it.
    std::string shown;
    for (const auto& line : log.lines()) shown += line.text;
    for (std::size_t at = 0; at + 8 <= size; ++at) {
        std::string_view piece(reinterpret_cast<const char*>(data) + at, 8);
        bool alnum = true;
        for (unsigned char c : piece) alnum = alnum && std::isalnum(c);
        if (alnum && shown.find(piece) != std::string::npos && file().string().find(piece) == std::string::npos)
            __builtin_trap();
    }
    return 0;
}
