/*
 * Sends each log line to up to three places: the log file if one is open, stderr for errors while
 * the console is on, and the innermost live capture. All of it hangs on one shared state, which
 * the setup calls change and every log call reads. Nothing here takes a lock and the sinks are the
 * single-threaded kind, so calls must not overlap.
 */
#include "platform/core/Log.h"

#include "platform/core/PrivateFiles.h"

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <memory>

namespace engine {

namespace {
struct LogState {
    std::shared_ptr<spdlog::logger> file;
    std::shared_ptr<spdlog::logger> console;
    bool consoleOn = true;
    std::string consoleMark = "error: ";
    LogCapture* capture = nullptr;

    LogState() {
        console = std::make_shared<spdlog::logger>("console",
            std::make_shared<spdlog::sinks::stderr_sink_st>());
        console->set_pattern("%v");
    }
};

LogState& state() {
    // Built on first use, so logging works even while other static objects are being set up.
    static LogState s;
    return s;
}
} // namespace

void captureLine(bool error, std::string_view text) {
    // Only the innermost capture gets the line; an outer one misses what is logged while an inner
    // one lives.
    if (LogCapture* c = state().capture) c->lines_.push_back({error, std::string(text)});
}

namespace Log {
void info(std::string_view line) {
    auto& s = state();
    // The line is passed as an argument, not as the format, so braces in it are printed as they
    // stand.
    if (s.file) s.file->info("{}", line);
    captureLine(false, line);
}

void error(std::string_view line) {
    auto& s = state();
    if (s.file) s.file->error("{}", line);
    if (s.consoleOn) s.console->error("{}{}", s.consoleMark, line);
    captureLine(true, line);
}

bool toFile(const std::string& path) {
    // The log can hold the player's account: it is made owner-only before spdlog opens it.
    std::string why;
    if (!PrivateFiles::prepare(path, why)) return false;
    try {
        // The `true` empties an existing file. If opening throws, the state still holds the
        // previous logger.
        auto sink = std::make_shared<spdlog::sinks::basic_file_sink_st>(path, true);
        auto logger = std::make_shared<spdlog::logger>("file", sink);
        // No wall-clock time stamps: a headless run's log is a pure function of its inputs.
        logger->set_pattern("[%l] %v");
        logger->set_level(spdlog::level::info);
        // Flushing on every line leaves nothing buffered that a fork could copy or a crash could
        // lose.
        logger->flush_on(spdlog::level::info);
        state().file = logger;
        return true;
    } catch (const spdlog::spdlog_ex&) {
        return false;
    }
}

void setConsole(bool on) { state().consoleOn = on; }

void flush() {
    if (state().file) state().file->flush();
}

void leaveToParent(std::string_view who) {
    auto& s = state();
    // Closes only this process's copy of the file; the parent's lines were flushed as written.
    s.file.reset();
    s.consoleMark = std::string(who) + ": error: ";
}
} // namespace Log

// Captures nest like a stack, so they must be destroyed in reverse order of creation.
LogCapture::LogCapture() : outer_(state().capture) { state().capture = this; }
LogCapture::~LogCapture() { state().capture = outer_; }

bool LogCapture::contains(std::string_view needle) const { return count(needle) > 0; }

// Counts matching lines, not matches: a line with the text twice counts once, and an empty needle
// matches every line.
int LogCapture::count(std::string_view needle) const {
    int n = 0;
    for (const auto& l : lines_)
        if (l.text.find(needle) != std::string::npos) ++n;
    return n;
}

int LogCapture::errorCount() const {
    int n = 0;
    for (const auto& l : lines_)
        if (l.error) ++n;
    return n;
}

} // namespace engine
