// Any bytes as the save database: the store opens it (or moves it aside and starts afresh),
// reads the record without crashing, and a record it then saves is what the next opening
// reads back.
#include "platform/core/Log.h"
#include "platform/save/SaveStore.h"

#include "ScratchFolder.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>

namespace {
namespace fs = std::filesystem;
const fs::path& dir() {
    static const fuzzing::ScratchFolder scratch{"fuzz-database"};
    return scratch.path();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::Log::setConsole(false);
    std::error_code ec;
    fs::remove_all(dir(), ec);
    fs::create_directories(dir());
    std::ofstream(dir() / engine::SaveStore::kFileName, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    const std::string record = R"({"_jumpTimes":3})";
    {
        auto store = engine::SaveStore::open(dir());
        if (!store) __builtin_trap();
        if (!store->isOpen()) return 0;
        (void)store->exists("SaveData");
        (void)store->load("SaveData");
        if (!store->save("SaveData", record)) return 0; // e.g. a read that failed keeps the value aside first
    }
    auto again = engine::SaveStore::open(dir());
    if (!again->isOpen()) __builtin_trap();
    auto back = again->load("SaveData");
    if (!back || *back != record) __builtin_trap();
    return 0;
}
