#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The debug log: info and error lines. Errors also reach stderr so a headless run that goes
// wrong says so on the console; the full log goes to the file given with --log.
namespace Log {
void info(std::string_view line);
void error(std::string_view line);

// Writes every line (info and error) to this file from now on; false if it cannot be opened.
bool toFile(const std::string& path);
// Errors go to stderr unless silenced (tests that provoke errors on purpose silence them).
void setConsole(bool on);
void flush();
// In a process forked from the game (a worker): nothing more goes into the game's log file,
// whose lines would interleave with the game's own; errors still reach stderr, marked with
// `who` so that they are not taken for the game's.
void leaveToParent(std::string_view who);
} // namespace Log

// Collects log lines for as long as it lives; tests read what the code under test logged.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    struct Line {
        bool error;
        std::string text;
    };
    const std::vector<Line>& lines() const { return lines_; }
    bool contains(std::string_view needle) const;
    int count(std::string_view needle) const;
    int errorCount() const;
    void clear() { lines_.clear(); }

private:
    friend void captureLine(bool error, std::string_view text);
    std::vector<Line> lines_;
    LogCapture* outer_ = nullptr;
};

} // namespace engine
