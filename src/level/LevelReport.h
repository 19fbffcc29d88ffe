#pragma once
#include "level/LevelCheck.h"

#include <nlohmann/json_fwd.hpp>

#include <string>

namespace hopspire::level {

// Where the play scene sets the frog down at the start of a climb.
inline constexpr engine::Vec3 kFrogStart{-5, 0, 0};

// The goal is reachable and no place reachable from the start is a trap.
bool passes(const CheckResult& r);
// The figures and the route as lines of text.
std::string describe(const CheckResult& r);
nlohmann::json toJson(const CheckResult& r, const CheckOptions& options);
// The picture's height in pixels at most, unless the tower is so tall that it would need
// fewer than 4 pixels a unit.
inline constexpr float kMaxPngHeight = 4000;
// The tower's boxes, every resting place (red: a trap) and the route, as a PNG.
bool drawPng(const JumpSimulator& world, const CheckResult& r, const std::string& file, std::string& error);

} // namespace hopspire::level
