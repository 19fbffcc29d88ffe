#pragma once
#include "core/GameState.h"
#include "platform/core/Vec.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace hopspire {

// The input of this run, kept from launch as an input script (JSON Lines, one action per
// line, each applied at the start of its frame), so that `--input` on the same data replays
// the run step for step. The app feeds it; the layers' "save replay" writes it out.
class InputRecording {
public:
    // The recording of this run.
    static InputRecording& session();

    // `inFrame`: the touch's time within its frame in seconds (the script's "t"); negative
    // for a touch at the frame's start.
    void touchDown(int frame, engine::Vec2 position, float inFrame = -1);
    void touchMove(int frame, engine::Vec2 position, float inFrame = -1);
    void touchUp(int frame, float inFrame = -1);
    void click(int frame, std::string_view target);
    // "pause", "resume" or "quit".
    void app(int frame, std::string_view what);

    const std::string& text() const { return _text; }
    std::size_t lines() const { return _lines; }
    int lastFrame() const { return _lastFrame; }
    bool endsWithQuit() const { return _quit; }
    void clear();

    // Writes the recording to `file`, private to the player; false with `error` set when it
    // cannot be written.
    bool writeTo(const std::filesystem::path& file, std::string& error) const;
    // Writes it as <dataDir>/replays/replay-<n>.jsonl (the first n not taken) and tells
    // replaySaved; the file, or nothing with `error` set.
    std::optional<std::filesystem::path> saveReplay(const std::filesystem::path& dataDir, std::string& error) const;

    // Called with each replay saved and its text: where a platform hands the file to the
    // player (a download in a browser). Unset on the desktop, where the file is the result.
    static inline std::function<void(const std::filesystem::path& file, const std::string& text)>& replaySaved =
        GameState::field(std::function<void(const std::filesystem::path&, const std::string&)>());

private:
    void _add(int frame, std::string line);

    std::string _text;
    std::size_t _lines = 0;
    int _lastFrame = -1;
    bool _quit = false;
};

} // namespace hopspire
