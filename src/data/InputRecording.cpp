/*
 * Turns touches, clicks and app events into JSON objects and appends them, one per line, to a text
 * held in memory. The three touch methods share touch() for the common keys, and every action ends
 * in _add, which keeps the text, the line count and the last frame in step. Nothing reaches the
 * disk until writeTo or saveReplay passes the whole text to writePrivate. Neither changes the
 * recording, so it can keep growing and be saved again.
 */
#include "data/InputRecording.h"

#include "platform/core/PrivateFiles.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace hopspire {

namespace {
using nlohmann::json;

// Positions keep every bit of the float: the shortest text of the double reads back to it.
// A time within the frame keeps every bit of its float too, so the replay's step is the same.
json touch(int frame, const char* phase, float inFrame) {
    json j{{"frame", frame}, {"touch", phase}};
    // A time of 0 is written as "t": 0, while the default -1 leaves the key out.
    if (inFrame >= 0) j["t"] = static_cast<double>(inFrame);
    return j;
}

bool writePrivate(const std::filesystem::path& file, const std::string& text, bool exclusive, std::string& error) {
    // O_NOFOLLOW makes the open fail if the last part of the path is a symbolic link. The mode
    // 0600 counts only when the file is created; an existing file keeps its own.
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | (exclusive ? O_EXCL : O_TRUNC);
    const int fd = ::open(file.c_str(), flags, 0600);
    if (fd < 0) {
        error = file.string() + ": " + std::strerror(errno);
        return false;
    }
    std::size_t done = 0;
    // A write may take only part of the bytes, so the loop goes on from `done`; a call interrupted
    // by a signal is simply repeated.
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = file.string() + ": " + std::strerror(errno);
            ::close(fd);
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    // Some file systems report a failed write only on close, so its result counts too.
    if (::close(fd) != 0) {
        error = file.string() + ": " + std::strerror(errno);
        return false;
    }
    return true;
}
} // namespace

namespace {
// Declared before main, like every field of the game's state.
InputRecording& sessionRecording = GameState::field(InputRecording());
} // namespace

InputRecording& InputRecording::session() { return sessionRecording; }

void InputRecording::_add(int frame, std::string line) {
    _text += line;
    _text += '\n';
    ++_lines;
    // Keeps the highest frame, not the latest: frames 5, 9, 7 leave 9.
    if (frame > _lastFrame) _lastFrame = frame;
}

void InputRecording::touchDown(int frame, engine::Vec2 p, float inFrame) {
    json j = touch(frame, "down", inFrame);
    j["x"] = static_cast<double>(p.x);
    j["y"] = static_cast<double>(p.y);
    _add(frame, j.dump());
}

void InputRecording::touchMove(int frame, engine::Vec2 p, float inFrame) {
    json j = touch(frame, "move", inFrame);
    j["x"] = static_cast<double>(p.x);
    j["y"] = static_cast<double>(p.y);
    _add(frame, j.dump());
}

void InputRecording::touchUp(int frame, float inFrame) { _add(frame, touch(frame, "up", inFrame).dump()); }

void InputRecording::click(int frame, std::string_view target) {
    _add(frame, json{{"frame", frame}, {"click", std::string(target)}}.dump());
}

void InputRecording::app(int frame, std::string_view what) {
    if (what == "quit") {
        // A second quit adds no line, so the script holds one at most.
        if (_quit) return;
        _quit = true;
    }
    _add(frame, json{{"frame", frame}, {"app", std::string(what)}}.dump());
}

void InputRecording::clear() { *this = InputRecording(); }

bool InputRecording::writeTo(const std::filesystem::path& file, std::string& error) const {
    return writePrivate(file, _text, false, error);
}

std::optional<std::filesystem::path> InputRecording::saveReplay(const std::filesystem::path& dataDir,
                                                                std::string& error) const {
    const std::filesystem::path dir = dataDir / "replays";
    if (!engine::PrivateFiles::createDirs(dir, error)) return std::nullopt;
    for (int n = 1; n < 100000; ++n) {
        const std::filesystem::path file = dir / ("replay-" + std::to_string(n) + ".jsonl");
        std::error_code ec;
        // symlink_status looks at the link itself, so a dangling link also counts as a taken name.
        if (std::filesystem::exists(std::filesystem::symlink_status(file, ec))) continue;
        if (!writePrivate(file, _text, true, error)) {
            if (errno == EEXIST) continue;
            return std::nullopt;
        }
        if (replaySaved) replaySaved(file, _text);
        return file;
    }
    error = dir.string() + ": no free replay name";
    return std::nullopt;
}

} // namespace hopspire
