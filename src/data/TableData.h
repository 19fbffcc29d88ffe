#pragma once
#include "core/GameState.h"
#include "data/TDialog.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace hopspire {

// The game's static data tables, built once at start-up.
struct TableData {
    // Empty until init() runs.
    static inline std::vector<TDialog>& TDialogArr = GameState::field(std::vector<TDialog>());

    // Rebuilds the tables; a second call gives a fresh table of equal content.
    static void init();
    // The first row with this id, or nothing.
    static std::optional<TDialog> getTDialogData(std::int32_t id);
};

} // namespace hopspire
