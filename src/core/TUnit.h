#pragma once
#include <string>

namespace hopspire {

// Unit template tags, also the unit pool's keys.
struct TUnit {
    static inline const std::string Character = "CharacterUnit";
    static inline const std::string JumpFX = "JumpFXUnit";
    static inline const std::string ShuPian = "ShuPian";
};

} // namespace hopspire
