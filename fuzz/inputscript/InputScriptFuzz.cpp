// Any bytes are either a script or refused with "<label>:<line>: <reason>"; an accepted
// script is in frame order and every action is found again at its own frame.
#include "app/InputScript.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto script = hopspire::app::InputScript::parse("fuzz.jsonl", text, error);
    if (!script) {
        if (error.rfind("fuzz.jsonl:", 0) != 0) __builtin_trap();
        return 0;
    }
    int previous = -1;
    for (const auto& a : script->actions()) {
        if (a.frame < previous || a.frame < 0 || a.line < 1) __builtin_trap();
        previous = a.frame;
        bool found = false;
        for (const auto* at : script->actionsAt(a.frame)) found = found || at == &a;
        if (!found) __builtin_trap();
    }
    return 0;
}
