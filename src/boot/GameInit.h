#pragma once

namespace hopspire {

class Root;

// The game's registry (Game::) built and torn down.
struct GameInit {
    // Creates and starts every manager in the fixed start-up order, then asks for the logo
    // scene. Runs once, when the root starts.
    static void init(Root* root);
    // Deletes the managers in reverse order of creation, then puts every field of the
    // GameState back to its first value (the managers, the run's flags and hooks, the
    // start-up settings), so a test or a benchmark can boot the game again in the same
    // process. The game itself never calls it: nothing is torn down on quit.
    static void shutdown();
};

} // namespace hopspire
