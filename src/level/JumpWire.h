#pragma once
#include "level/JumpSimulator.h"

#include <string>
#include <string_view>

namespace hopspire::level {

// The bytes a jump and its landing cross to and from a worker process in: plain values,
// floats bit for bit, so a worker's landing is the one this process would have found.
std::string encodeJumpTask(const RestState& from, const Jump& jump);
bool decodeJumpTask(std::string_view bytes, RestState& from, Jump& jump);
// `widened`: how many times the worker ran the jump again with a moving part it had left out.
std::string encodeLanding(const Landing& landing, int widened);
// False when the bytes end early; what was read by then is kept, and the landing is Lost.
bool decodeLanding(std::string_view bytes, Landing& landing, int& widened);

} // namespace hopspire::level
