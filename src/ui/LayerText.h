#pragma once
#include "core/Game.h"
#include "data/DataMgr.h"
#include "platform/ui/Text.h"

#include <string>

namespace hopspire::layer_text {

// The record the layers show (none before the data is loaded), and a text field set only
// where the layer has it.
inline SaveData* record() { return Game::dataMgr ? &Game::dataMgr->SaveData() : nullptr; }
inline void setText(engine::ui::Text* t, std::string s) {
    if (t) t->text = std::move(s);
}

} // namespace hopspire::layer_text
