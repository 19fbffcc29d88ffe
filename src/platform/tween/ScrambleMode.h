#pragma once

namespace engine {

// What typing shows in place of the characters not yet revealed.
enum class ScrambleMode { None, All, Uppercase, Lowercase, Numerals };

} // namespace engine
