// Peak resident memory of the game, each run as its own process (the figure is the child's
// peak, ru_maxrss): a long headless run of scripted jumps, the full autoplay climb headless,
// and the same climb in a window on a virtual display (Xvfb, software drawing).
#include <benchmark/benchmark.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct TempDir {
    fs::path path;
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "hopspire-mem-bench-XXXXXX").string();
        if (mkdtemp(pattern.data())) path = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
};

pid_t spawn(const std::vector<std::string>& args, const char* display = nullptr) {
    pid_t pid = fork();
    if (pid != 0) return pid;
    freopen("/dev/null", "w", stdout);
    freopen("/dev/null", "w", stderr);
    if (display) setenv("DISPLAY", display, 1);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
}

bool contains(const fs::path& file, const std::string& text) {
    std::ifstream in(file);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return all.find(text) != std::string::npos;
}

// Waits for the game; its peak in kB, or nothing when it failed. With a log to watch, the game
// is asked to quit (SIGTERM, the normal way) a second after the log shows `until`.
std::optional<long> peakOf(pid_t pid, const fs::path& log = {}, const std::string& until = {},
                           std::chrono::seconds limit = std::chrono::minutes(30)) {
    if (pid < 0) return std::nullopt;
    int status = 0;
    rusage usage{};
    if (!log.empty()) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        bool asked = false;
        pid_t reaped = 0;
        while ((reaped = wait4(pid, &status, WNOHANG, &usage)) == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            if (!asked && (contains(log, until) || std::chrono::steady_clock::now() > deadline)) {
                std::this_thread::sleep_for(std::chrono::seconds(1));
                kill(pid, SIGTERM);
                asked = true;
            }
        }
        if (reaped != pid || !contains(log, until)) return std::nullopt;
    } else if (wait4(pid, &status, 0, &usage) != pid) {
        return std::nullopt;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return usage.ru_maxrss;
}

// Runs the game once per iteration and reports the highest peak as `peak_mb`; a run that
// gives no peak stops the benchmark with `failure`.
void reportPeak(benchmark::State& state, const char* failure, const std::function<std::optional<long>()>& run) {
    long peakKb = 0;
    for (auto _ : state) {
        auto peak = run();
        if (!peak) {
            state.SkipWithError(failure);
            break;
        }
        peakKb = std::max(peakKb, *peak);
    }
    state.counters["peak_mb"] = peakKb / 1024.0;
}

void BM_PeakResidentLongRun(benchmark::State& state) {
    TempDir dir;
    if (dir.path.empty()) {
        state.SkipWithError("no data folder");
        return;
    }
    constexpr int Frames = 60 * 600;
    {
        std::ofstream script(dir.path / "input.jsonl");
        script << "{\"frame\": 200, \"click\": \"MainScene/loginBtn\"}\n";
        for (int f = 520, i = 0; f + 40 < Frames; f += 130, ++i) {
            script << "{\"frame\": " << f << ", \"touch\": \"down\", \"x\": " << (i % 2 ? 270 : 810)
                   << ", \"y\": 1600}\n";
            script << "{\"frame\": " << f + 12 + (i * 7) % 30 << ", \"touch\": \"up\"}\n";
        }
    }
    reportPeak(state, "the game run failed", [&] {
        return peakOf(spawn({HOPSPIRE_BINARY, "--headless", "--channel", "none", "--frames", std::to_string(Frames),
                             "--input", (dir.path / "input.jsonl").string(), "--data-dir",
                             (dir.path / "data").string()}));
    });
}
BENCHMARK(BM_PeakResidentLongRun)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PeakResidentAutoplayClimb(benchmark::State& state) {
    TempDir dir;
    if (dir.path.empty()) {
        state.SkipWithError("no data folder");
        return;
    }
    reportPeak(state, "the headless climb did not reach the goal", [&]() -> std::optional<long> {
        const fs::path log = dir.path / "climb.log";
        auto peak = peakOf(spawn({HOPSPIRE_BINARY, "--headless", "--autoplay", "--channel", "none", "--frames",
                                  "40000", "--data-dir", (dir.path / "data").string(), "--log", log.string()}));
        if (!contains(log, "reached the goal")) return std::nullopt;
        return peak;
    });
}
BENCHMARK(BM_PeakResidentAutoplayClimb)->Unit(benchmark::kMillisecond)->Iterations(1);

// A virtual display of its own; its number, or nothing without Xvfb.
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
};

// Minutes long: the window draws every frame in software.
void BM_PeakResidentWindowedClimb(benchmark::State& state) {
    TempDir dir;
    VirtualDisplay display;
    if (dir.path.empty() || display.name.empty()) {
        state.SkipWithError("no virtual display (Xvfb)");
        return;
    }
    reportPeak(state, "the windowed climb did not reach the goal", [&] {
        const fs::path log = dir.path / "climb.log";
        return peakOf(spawn({HOPSPIRE_BINARY, "--autoplay", "--channel", "none", "--data-dir",
                             (dir.path / "data").string(), "--log", log.string()},
                            display.name.c_str()),
                      log, "reached the goal");
    });
}
BENCHMARK(BM_PeakResidentWindowedClimb)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
