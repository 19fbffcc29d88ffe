/*
 * Holds the scene tags as inline constants, one instance for all the sources including it.
 */
#pragma once
#include <string>

namespace hopspire {

// Scene template tags.
struct TScene {
    static inline const std::string LogoScene = "LogoScene";
    static inline const std::string MainScene = "MainScene";
    static inline const std::string GameScene = "GameScene";
};

} // namespace hopspire
