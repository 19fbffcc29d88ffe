#pragma once
#include "platform/core/FramePartListener.h"

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace hopspire::app {

// Where a window run's frames go: each frame's wall time (from its start to the next one's)
// and the main thread's CPU time, split by the frame's parts, so that a frame that is long
// because the process waited for a CPU on a busy machine is told apart from one that worked
// long. Frames over the bound are logged with their largest parts; the summary names the
// longest frame's largest part.
class FrameTimes : public engine::FramePartListener {
public:
    // Seconds: a steady wall clock, the calling thread's CPU clock and the time the thread has
    // spent ready to run while waiting for a CPU (0 where the system does not say).
    struct Clocks {
        std::function<double()> wall;
        std::function<double()> cpu;
        std::function<double()> waitedForCpu;
        // The thread's CPU time spent in the kernel, and its page faults (0 where unknown).
        std::function<double()> systemCpu;
        std::function<double()> pageFaults;
    };
    static Clocks threadClocks();

    static constexpr double LongSeconds = 0.05;

    // `context` says what the game was doing, for the line of a long frame.
    explicit FrameTimes(Clocks clocks = threadClocks(), std::function<std::string()> context = {});

    // Frames whose CPU time passes `seconds` get a log line too (over the bound: always).
    void logFramesOver(double seconds) { logAbove_ = seconds; }

    // A frame starts (and the one before ends): `frame` is the engine's index of the new one.
    void startFrame(int frame);
    // The host's own work between the engine's frames (events, the script, outputs).
    void enterHostPart(const char* name);
    // The run is over: closes the last frame.
    void finish();

    void enterPart(engine::FramePart part, const engine::EngineSystem* system) override;
    void frameDone() override;

    struct Part {
        std::string name;
        double wall = 0, cpu = 0;
    };
    struct Frame {
        int index = -1;
        double wall = 0, cpu = 0;
        double waitedForCpu = 0;
        double systemCpu = 0; // of cpu
        double pageFaults = 0;
        // The frame's length as a machine of its own would have shown it.
        double own() const { return wall - waitedForCpu; }
        std::vector<Part> parts; // largest wall time first; "wait" is what no part holds
    };
    int frames() const { return frames_; }
    const Frame& longestByWall() const { return longestWall_; }
    const Frame& longestByCpu() const { return longestCpu_; }
    const Frame& longestByOwn() const { return longestOwn_; }
    int longByWall() const { return longWall_; }
    int longByCpu() const { return longCpu_; }
    // Long by their wall time less the time the thread waited for a CPU: work and the game's
    // own waits (a lock, the disk, the display) count, a busy machine's do not.
    int longByOwn() const { return longOwn_; }
    // window: N frames, longest X ms, K over 50 ms; thread CPU: ...; less the waits for a CPU:
    // ...; the longest frame's parts.
    std::string summary() const;
    // One frame's line: its index, times and largest parts.
    static std::string describe(const Frame& f, std::size_t parts = 3);

private:
    int slotOf(engine::FramePart part, const engine::EngineSystem* system);
    int slotNamed(const std::string& name);
    void switchTo(int slot);
    void closeFrame();

    Clocks clocks_;
    std::function<std::string()> context_;
    std::vector<std::string> names_;
    std::unordered_map<std::string, int> byName_;
    std::unordered_map<const engine::EngineSystem*, int> bySystem_;
    std::vector<double> wall_, cpu_; // this frame's, per slot
    int current_ = -1;
    double partWall_ = 0, partCpu_ = 0;
    bool open_ = false;
    int index_ = -1;
    double startWall_ = 0, startCpu_ = 0, startWaited_ = 0, startSystem_ = 0, startFaults_ = 0;

    int frames_ = 0;
    int longWall_ = 0, longCpu_ = 0, longOwn_ = 0;
    int loggedLong_ = 0;
    double logAbove_ = LongSeconds;
    Frame longestWall_, longestCpu_, longestOwn_;
};

} // namespace hopspire::app
