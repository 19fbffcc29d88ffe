// Peak resident memory of a long headless run of the game: login, then ten game minutes of
// jumping left and right, as its own process (the figure is the child's peak).
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

void BM_PeakResidentLongRun(benchmark::State& state) {
    std::string pattern = (std::filesystem::temp_directory_path() / "hopspire-mem-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        state.SkipWithError("no data folder");
        return;
    }
    std::filesystem::path dir = pattern;
    constexpr int Frames = 60 * 600;
    {
        std::ofstream script(dir / "input.jsonl");
        script << "{\"frame\": 200, \"click\": \"MainScene/loginBtn\"}\n";
        for (int f = 520, i = 0; f + 40 < Frames; f += 130, ++i) {
            script << "{\"frame\": " << f << ", \"touch\": \"down\", \"x\": " << (i % 2 ? 270 : 810)
                   << ", \"y\": 1600}\n";
            script << "{\"frame\": " << f + 12 + (i * 7) % 30 << ", \"touch\": \"up\"}\n";
        }
    }
    long peakKb = 0;
    for (auto _ : state) {
        pid_t pid = fork();
        if (pid == 0) {
            std::string frames = std::to_string(Frames), input = (dir / "input.jsonl").string(),
                        data = (dir / "data").string();
            freopen("/dev/null", "w", stdout);
            freopen("/dev/null", "w", stderr);
            execl(HOPSPIRE_BINARY, HOPSPIRE_BINARY, "--headless", "--channel", "none", "--frames", frames.c_str(),
                  "--input", input.c_str(), "--data-dir", data.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        rusage usage{};
        if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the game run failed");
            break;
        }
        peakKb = std::max(peakKb, usage.ru_maxrss);
    }
    state.counters["peak_mb"] = peakKb / 1024.0;
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_PeakResidentLongRun)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
