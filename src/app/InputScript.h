#pragma once
#include "platform/core/Vec.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace hopspire::app {

// One scripted action, applied at the start of its frame.
struct ScriptAction {
    enum class Kind { TouchDown, TouchMove, TouchUp, Click, AppPause, AppResume, AppQuit };
    int frame = 0;
    Kind kind = Kind::TouchDown;
    engine::Vec2 position{};   // touches, in screen pixels from the top-left
    float inFrame = -1;        // touches: seconds into the frame ("t"), negative when not given
    std::string target;        // clicks: the end of an object path
    int line = 0;              // where it came from, for messages
};

// A JSON Lines input script, sorted by frame (stable for actions of the same frame).
class InputScript {
public:
    // Reads and checks the whole script; on a bad line returns nothing and sets `error` to
    // "<file>:<line>: <reason>".
    static std::optional<InputScript> load(const std::filesystem::path& file, std::string& error);
    static std::optional<InputScript> parse(const std::string& label, const std::string& text, std::string& error);

    // The actions of `frame`, in script order.
    std::vector<const ScriptAction*> actionsAt(int frame) const;
    const std::vector<ScriptAction>& actions() const { return actions_; }

private:
    std::vector<ScriptAction> actions_;
};

} // namespace hopspire::app
