#pragma once
#include <optional>
#include <string>

namespace hopspire::ClimbText {

// Play time with tenths: "01:23.4" (minutes grow past 99).
std::string tenths(float seconds);
// A split against the best: "-3.2" ahead, "+1:04.0" behind, always signed.
std::string delta(float seconds);
// Whole seconds as the clock shows them, "12:34"; "--:--" for none.
std::string clock(std::optional<float> seconds);

} // namespace hopspire::ClimbText
