/*
 * Splits each frame's wall and CPU time among named slots, driven by part-change calls from the
 * engine and the host. switchTo() is the one place where time is charged: it gives the time since
 * the last switch to the slot that was open and opens the next. startFrame() closes the frame
 * before it and zeroes the slots; closeFrame() turns them into a Frame, keeps the longest ones and
 * logs those over a bound. Part calls outside an open frame are ignored, so startFrame() has to
 * come first and finish() last.
 */
#include "app/FrameTimes.h"

#include "platform/core/EngineSystem.h"
#include "platform/core/Log.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <cstdio>
#include <time.h>
#include <typeinfo>

#include <sys/resource.h>
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <fcntl.h>
#include <unistd.h>
#endif

namespace hopspire::app {

namespace {
// Lines for the first long frames only: a run on a starved machine could have thousands.
constexpr int LoggedLongFrames = 200;

// These names double as slot keys, so a host part entered under one of them would share that
// part's slot. Count is no part and ends at "?".
const char* framePartName(engine::FramePart part) {
    switch (part) {
    case engine::FramePart::Input: return "input";
    case engine::FramePart::Starts: return "starts";
    case engine::FramePart::Physics: return "physics";
    case engine::FramePart::Update: return "update";
    case engine::FramePart::Routines: return "routines";
    case engine::FramePart::PerFrame: return "per frame";
    case engine::FramePart::LateUpdate: return "late update";
    case engine::FramePart::Drawing: return "drawing";
    case engine::FramePart::Gui: return "gui";
    case engine::FramePart::Present: return "present";
    case engine::FramePart::Destroys: return "destroys";
    case engine::FramePart::Count: break;
    }
    return "?";
}

// "engine::AssetLoader" -> "AssetLoader".
std::string frameSystemName(const engine::EngineSystem& system) {
    const char* raw = typeid(system).name();
    int status = 0;
    // __cxa_demangle returns a malloc'ed buffer, hence free as the deleter; when it fails, the raw
    // name is used instead.
    std::unique_ptr<char, void (*)(void*)> plain(abi::__cxa_demangle(raw, nullptr, nullptr, &status), std::free);
    std::string name = status == 0 && plain ? plain.get() : raw;
    if (auto colon = name.rfind("::"); colon != std::string::npos) name.erase(0, colon + 2);
    return name;
}

double frameMs(double seconds) { return seconds * 1000; }
} // namespace

// Create and read the clocks on the same thread: the scheduler file below is bound to the calling
// thread when it is opened, while the CPU and rusage clocks measure whichever thread invokes them.
FrameTimes::Clocks FrameTimes::threadClocks() {
    Clocks c;
    c.wall = [] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    };
#if defined(CLOCK_THREAD_CPUTIME_ID) && !defined(__EMSCRIPTEN__)
    c.cpu = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
    };
#else
    // No thread clock (a page): its frames' CPU is read from the browser's trace instead.
    c.cpu = c.wall;
#endif
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    // The scheduler's account of this thread: nanoseconds on a CPU, then waiting for one.
    std::shared_ptr<int> fd(new int(::open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC)), [](int* f) {
        if (*f >= 0) ::close(*f);
        delete f;
    });
    // The lambda shares the descriptor, which is closed with the last copy of the clocks. pread at
    // offset 0 rereads the file from its start each time. A failed open or read gives 0, and the
    // clamp in closeFrame() keeps a reading that drops to 0 midway from becoming a negative wait.
    c.waitedForCpu = [fd] {
        char text[128];
        const ssize_t n = *fd >= 0 ? ::pread(*fd, text, sizeof text - 1, 0) : -1;
        if (n <= 0) return 0.0;
        text[n] = 0;
        unsigned long long running = 0, waiting = 0;
        if (std::sscanf(text, "%llu %llu", &running, &waiting) != 2) return 0.0;
        return static_cast<double>(waiting) * 1e-9;
    };
#else
    c.waitedForCpu = [] { return 0.0; };
#endif
#if defined(RUSAGE_THREAD) && !defined(__EMSCRIPTEN__)
    c.systemCpu = [] {
        rusage u{};
        getrusage(RUSAGE_THREAD, &u);
        return static_cast<double>(u.ru_stime.tv_sec) + static_cast<double>(u.ru_stime.tv_usec) * 1e-6;
    };
    c.pageFaults = [] {
        rusage u{};
        getrusage(RUSAGE_THREAD, &u);
        return static_cast<double>(u.ru_minflt + u.ru_majflt);
    };
#endif
    return c;
}

FrameTimes::FrameTimes(Clocks clocks, std::function<std::string()> context)
    : clocks_(std::move(clocks)), context_(std::move(context)) {
    // These three are optional and read 0 when absent, as systemCpu and pageFaults are where
    // threadClocks() has no RUSAGE_THREAD. wall and cpu get no fallback, and calling an empty
    // std::function throws.
    for (auto* clock : {&clocks_.waitedForCpu, &clocks_.systemCpu, &clocks_.pageFaults})
        if (!*clock) *clock = [] { return 0.0; };
}

// names_, wall_ and cpu_ grow together and share one index. Slots are never removed, so an index
// stays valid for the run, and a slot first met in mid-frame starts at 0 like those startFrame()
// cleared.
int FrameTimes::slotNamed(const std::string& name) {
    if (auto it = byName_.find(name); it != byName_.end()) return it->second;
    const int slot = static_cast<int>(names_.size());
    names_.push_back(name);
    byName_.emplace(name, slot);
    wall_.push_back(0);
    cpu_.push_back(0);
    return slot;
}

int FrameTimes::slotOf(engine::FramePart part, const engine::EngineSystem* system) {
    // The lookup by pointer saves demangling the type name at each switch. Systems with equal
    // short names share one slot; without a system the time goes to "per frame".
    if (part == engine::FramePart::PerFrame && system) {
        if (auto it = bySystem_.find(system); it != bySystem_.end()) return it->second;
        const int slot = slotNamed(frameSystemName(*system));
        bySystem_.emplace(system, slot);
        return slot;
    }
    return slotNamed(framePartName(part));
}

void FrameTimes::switchTo(int slot) {
    // One reading both ends the old part and starts the new one, so no time is lost between parts.
    // A part opened at 10.000 s and left at 10.004 s gains 4 ms, added to what it already had this
    // frame. While the slot is -1, as from startFrame() to the first part, time counts for the
    // frame but for no part.
    const double w = clocks_.wall(), c = clocks_.cpu();
    if (current_ >= 0) {
        wall_[current_] += w - partWall_;
        cpu_[current_] += c - partCpu_;
    }
    current_ = slot;
    partWall_ = w;
    partCpu_ = c;
}

void FrameTimes::startFrame(int frame) {
    if (open_) closeFrame();
    open_ = true;
    index_ = frame;
    std::fill(wall_.begin(), wall_.end(), 0.0);
    std::fill(cpu_.begin(), cpu_.end(), 0.0);
    current_ = -1;
    // Read after closeFrame(), so the time spent sorting and logging the previous frame belongs to
    // neither frame.
    startWall_ = clocks_.wall();
    startCpu_ = clocks_.cpu();
    startWaited_ = clocks_.waitedForCpu();
    startSystem_ = clocks_.systemCpu();
    startFaults_ = clocks_.pageFaults();
    partWall_ = startWall_;
    partCpu_ = startCpu_;
}

void FrameTimes::enterHostPart(const char* name) {
    if (open_) switchTo(slotNamed(name));
}

void FrameTimes::enterPart(engine::FramePart part, const engine::EngineSystem* system) {
    if (open_) switchTo(slotOf(part, system));
}

void FrameTimes::frameDone() {
    // Until the host's next part or the next frame: the host's own.
    if (open_) switchTo(slotNamed("host"));
}

void FrameTimes::finish() {
    if (open_) closeFrame();
    // From here part calls and a second finish() do nothing.
    open_ = false;
}

void FrameTimes::closeFrame() {
    // Charges the last part and leaves the reading in partWall_ and partCpu_, which serve below as
    // the frame's end.
    switchTo(-1);
    Frame f;
    f.index = index_;
    f.wall = partWall_ - startWall_;
    f.cpu = partCpu_ - startCpu_;
    // The counters are read at slightly different moments, so each difference is held in range:
    // waiting within the wall time, kernel time within the CPU time. This also keeps own() between
    // 0 and wall.
    f.waitedForCpu = std::clamp(clocks_.waitedForCpu() - startWaited_, 0.0, f.wall);
    f.systemCpu = std::clamp(clocks_.systemCpu() - startSystem_, 0.0, f.cpu);
    f.pageFaults = std::max(0.0, clocks_.pageFaults() - startFaults_);
    current_ = -1;
    ++frames_;
    // own() is at most wall, so a frame long by own() is long by wall too and gets past the early
    // return below to be counted. A frame of 80 ms that waited 40 ms adds to longWall_ but not to
    // longOwn_, since 40 is under 50.
    const bool longWall = f.wall > LongSeconds, longCpu = f.cpu > LongSeconds, longOwn = f.own() > LongSeconds;
    const bool logged = longWall || longCpu || f.cpu > logAbove_;
    const bool needed = logged || f.wall > longestWall_.wall || f.cpu > longestCpu_.cpu || f.own() > longestOwn_.own();
    if (!needed) return;
    // Slots outlive the frame, so those not used in this one hold 0 and are left out.
    for (std::size_t i = 0; i < names_.size(); ++i)
        if (wall_[i] > 0 || cpu_[i] > 0) f.parts.push_back({names_[i], wall_[i], cpu_[i]});
    std::stable_sort(f.parts.begin(), f.parts.end(), [](const Part& a, const Part& b) { return a.wall > b.wall; });
    if (longWall) ++longWall_;
    if (longCpu) ++longCpu_;
    if (longOwn) ++longOwn_;
    // The cap limits the lines only; the counters above go on. With logAbove_ at 0.02, a frame of
    // 30 ms wall and 25 ms CPU gets a "window: frame" line without counting as long.
    if (logged && loggedLong_ < LoggedLongFrames) {
        ++loggedLong_;
        std::string line = std::string(longWall || longCpu ? "window: long frame " : "window: frame ") + describe(f, 4);
        line += fmt::format("; of the CPU {:.1f} ms in the kernel, {:.0f} page faults", frameMs(f.systemCpu),
                            f.pageFaults);
        if (context_) line += " (" + context_() + ")";
        engine::Log::info(line);
    }
    if (f.wall > longestWall_.wall) longestWall_ = f;
    if (f.own() > longestOwn_.own()) longestOwn_ = f;
    // The move empties f.parts, so this assignment has to stay the last use of f.
    if (f.cpu > longestCpu_.cpu) longestCpu_ = std::move(f);
}

std::string FrameTimes::describe(const Frame& f, std::size_t parts) {
    std::string s = fmt::format("{}: {:.1f} ms, CPU {:.1f} ms, waiting for a CPU {:.1f} ms", f.index, frameMs(f.wall),
                                frameMs(f.cpu), frameMs(f.waitedForCpu));
    const std::size_t n = std::min(parts, f.parts.size());
    for (std::size_t i = 0; i < n; ++i)
        s += fmt::format("{}{} {:.1f} ms (CPU {:.1f})", i == 0 ? "; " : ", ", f.parts[i].name, frameMs(f.parts[i].wall),
                         frameMs(f.parts[i].cpu));
    return s;
}

std::string FrameTimes::summary() const {
    const double bound = frameMs(LongSeconds);
    std::string s = fmt::format("window: {} frames, longest {:.1f} ms, {} over {:.0f} ms; thread CPU: longest {:.1f} ms, "
                                "{} over {:.0f} ms; less the waits for a CPU: longest {:.1f} ms, {} over {:.0f} ms",
                                frames_, frameMs(longestWall_.wall), longWall_, bound, frameMs(longestCpu_.cpu), longCpu_,
                                bound, frameMs(longestOwn_.own()), longOwn_, bound);
    // The index is still -1 if no frame has set the record, and then there is nothing to describe.
    if (longestWall_.index >= 0) s += "; longest frame " + describe(longestWall_, 1);
    return s;
}

} // namespace hopspire::app
