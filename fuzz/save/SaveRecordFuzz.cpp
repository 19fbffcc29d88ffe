#include "data/SaveData.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

// What a climb does to the record it was loaded with, and the whole numbers the screens make
// of it: a record that loads must play without overflowing, and stay one that can be saved.
void play(hopspire::SaveData& r, const std::uint8_t* data, std::size_t size) {
    const float step = 1.0f / 60;
    // Each step once first, the restart last (it clears what the others would overflow), then
    // as the input's bytes say.
    const std::uint8_t opening[] = {0, 1, 2, 3, 5};
    for (std::size_t i = 0; i < sizeof opening + size && i < 64; ++i) {
        const unsigned op = i < sizeof opening ? opening[i] : data[i - sizeof opening] % 16;
        switch (op < 4 ? op : op == 15 ? 4 : 5) {
        case 0: r.ChangeJumpTimes(1); break;              // a jump
        case 1: r.ChangeChessNum(3); break;               // a save point or the token ad
        case 2: if (r.ChessNum() > 0) r.ChangeChessNum(-1); break;  // a token used
        case 3: r.UpdateTime(r.UsedTime() + step); break; // the HUD's clock
        case 4: r.OnRestartGameListener(nullptr); break;  // a restart
        default: r.UpdateHeight(static_cast<float>(static_cast<std::int32_t>(r.Height())) + 1); break;
        }
        // The HUD's, the result layer's and the settings layer's figures.
        volatile std::int32_t height = static_cast<std::int32_t>(r.Height());
        volatile std::int32_t seconds = static_cast<std::int32_t>(r.UsedTime() + step);
        volatile std::int32_t left = 800 - height;
        volatile std::int32_t frogY = static_cast<std::int32_t>(r.frogPos.y);
        volatile std::int32_t returnY = static_cast<std::int32_t>(r.LastSavePosition().y);
        (void)seconds;
        (void)left;
        (void)frogY;
        (void)returnY;
    }
}

} // namespace

// Any text either becomes a record or is refused with a reason; a record that was accepted
// writes out to a text that reads back to the very same record, and after being played on
// (the rest of the input says how) it is still one that saves and reads back.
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

    play(*record, data, size);
    const std::string played = record->toJsonText();
    if (!hopspire::SaveData::isValidJson(played, again)) __builtin_trap();
    return 0;
}
