#pragma once

namespace hopspire {

// Starts the game once every manager exists.
class GameMgr {
public:
    // Preloads a rewarded video (when the ad wrapper is there), then asks for the logo scene.
    void start();
};

} // namespace hopspire
