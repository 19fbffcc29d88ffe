#pragma once
#include "app/InputScript.h"
#include "app/Options.h"

#include <filesystem>
#include <string>

namespace hopspire::app {

// Every outside input of a run checked before the game opens anything of the player's: the asset
// catalog and its templates and JSON files, the --level map, the input script (against
// --frames), and that every output asked for (--state, --state-at, --screenshot, --record,
// --memory-log) can be written. A bad input is one
// line in `error` naming the input and the fault; the run then ends with status 2 and the
// player's files untouched.
bool preflight(const Options& options, const std::filesystem::path& assets, InputScript& script, std::string& error);

} // namespace hopspire::app
