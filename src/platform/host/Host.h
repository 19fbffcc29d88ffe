#pragma once
#include <functional>
#include <string>

namespace engine {

class Engine;
class Window;

// What the game needs from the place it runs in, where a desktop and a web page differ.
// Each host lives in a folder of its own (desktop/, web/); the build links the one it
// targets, and the game never asks which one it got.
class Host {
public:
    // One frame of a windowed run; `frame` returns false once the run is over.
    struct FrameLoop {
        std::function<bool()> frame;
        // Frames a second to hold when the display does not pace the frames (0: as fast as
        // they come).
        std::function<int()> targetRate;
        // After the last frame: the exit code.
        std::function<int()> finish;
    };

    // Whether a window can be opened here (a desktop without a display cannot).
    static bool displayAvailable();

    // Runs the frames. A desktop loops until the run is over and returns finish()'s code; a
    // page hands the loop to the browser's frame callbacks and returns 0 at once.
    static int runFrames(FrameLoop loop);

    // Ties the running game to its surroundings: on a page, its life cycle (hidden is the
    // application pause, shown again is resume, closed is quit), the canvas size and the
    // test interface, which reads the state snapshot through `state`. Nothing on a desktop.
    static void attach(Engine& engine, Window* window, std::function<std::string()> state);

    // Told when the game starts or stops wanting the whole screen for the fingers (play with
    // no menu open): a page hides its own controls over the game meanwhile (the full-screen
    // button). Nothing on a desktop.
    static void immersive(bool on);

    // Hands the player a file the game wrote where they cannot reach its data folder: a page
    // downloads it as `name` (of media type `type`). Nothing on a desktop, where the file in
    // the data folder is theirs already.
    static void offerDownload(const std::string& name, const std::string& bytes, const std::string& type);
};

} // namespace engine
