#pragma once
// Helpers for benchmarks that run the game as a user does: a spawned process (its CPU and
// peak memory from wait4), a virtual display of its own, a private temporary folder, and the
// CPU clock of this process.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace bench {

namespace fs = std::filesystem;

struct TempDir {
    fs::path path;
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "hopspire-bench-XXXXXX").string();
        if (mkdtemp(pattern.data())) path = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
};

// CPU seconds of this process so far, every thread.
inline double processCpu() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

inline std::string readFile(const fs::path& file) {
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Starts the program with its output to `out` (or nowhere); `display` sets DISPLAY, `env`
// ("NAME=value") more variables.
inline pid_t spawn(const std::vector<std::string>& args, const char* display = nullptr, const fs::path& out = {},
                   const std::vector<std::string>& env = {}) {
    pid_t pid = fork();
    if (pid != 0) return pid;
    freopen(out.empty() ? "/dev/null" : out.c_str(), "w", stdout);
    freopen("/dev/null", "w", stderr);
    if (display) setenv("DISPLAY", display, 1);
    for (const auto& v : env)
        if (auto eq = v.find('='); eq != std::string::npos) setenv(v.substr(0, eq).c_str(), v.c_str() + eq + 1, 1);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
}

// What a finished child cost: wall seconds since `started`, CPU seconds (user and system, its
// threads and the children it waited for), peak resident memory in kB.
struct ChildCost {
    double wall = 0, cpu = 0;
    long peakKb = 0;
};

inline double seconds(const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
}

// Waits for the child; nothing when it failed. With a log to watch, the game is asked to quit
// (SIGTERM, the normal way) a second after the log shows `until`.
inline std::optional<ChildCost> waitFor(pid_t pid, std::chrono::steady_clock::time_point started,
                                        const fs::path& log = {}, const std::string& until = {},
                                        std::chrono::seconds limit = std::chrono::minutes(30)) {
    if (pid < 0) return std::nullopt;
    int status = 0;
    rusage usage{};
    if (!log.empty()) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        bool asked = false;
        pid_t reaped = 0;
        while ((reaped = wait4(pid, &status, WNOHANG, &usage)) == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            if (!asked && (readFile(log).find(until) != std::string::npos ||
                           std::chrono::steady_clock::now() > deadline)) {
                std::this_thread::sleep_for(std::chrono::seconds(1));
                kill(pid, SIGTERM);
                asked = true;
            }
        }
        if (reaped != pid || readFile(log).find(until) == std::string::npos) return std::nullopt;
    } else if (wait4(pid, &status, 0, &usage) != pid) {
        return std::nullopt;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    ChildCost cost;
    cost.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    cost.cpu = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    cost.peakKb = usage.ru_maxrss;
    return cost;
}

inline std::optional<ChildCost> run(const std::vector<std::string>& args, const char* display = nullptr,
                                    const fs::path& out = {}, const std::vector<std::string>& env = {}) {
    auto t0 = std::chrono::steady_clock::now();
    return waitFor(spawn(args, display, out, env), t0);
}

// A virtual display of its own (Xvfb); `name` stays empty without Xvfb.
struct VirtualDisplay {
    pid_t pid = -1;
    std::string name;
    VirtualDisplay() {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid = fork();
        if (pid == 0) {
            close(fds[0]);
            freopen("/dev/null", "w", stderr);
            std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1400x24", "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        char buf[16] = {};
        ssize_t n = pid > 0 ? read(fds[0], buf, sizeof buf - 1) : -1;
        close(fds[0]);
        std::string number(buf, n > 0 ? static_cast<std::size_t>(n) : 0);
        while (!number.empty() && number.back() == '\n') number.pop_back();
        if (!number.empty()) name = ":" + number;
    }
    ~VirtualDisplay() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;
};

// Points this process's own windows at the display while it lives.
struct UseDisplay {
    std::string old;
    bool had = false;
    explicit UseDisplay(const std::string& name) {
        if (const char* d = std::getenv("DISPLAY")) {
            old = d;
            had = true;
        }
        setenv("DISPLAY", name.c_str(), 1);
    }
    ~UseDisplay() {
        if (had) setenv("DISPLAY", old.c_str(), 1);
        else unsetenv("DISPLAY");
    }
};

// What a run needs to draw in a window: a virtual display of its own that this process's windows
// use while it lives; nothing for a headless run. Not ready when a window run found no Xvfb.
struct WindowedRun {
    std::unique_ptr<VirtualDisplay> display;
    std::unique_ptr<UseDisplay> use;
    explicit WindowedRun(bool headless) {
        if (headless) return;
        display = std::make_unique<VirtualDisplay>();
        if (!display->name.empty()) use = std::make_unique<UseDisplay>(display->name);
    }
    bool ready() const { return !display || use; }
};

} // namespace bench
