#pragma once

namespace engine {

// Whether work may go to a thread of its own. A web page served without cross-origin
// isolation has no threads: there the work that a thread does elsewhere runs in place,
// with the same results.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
inline constexpr bool threadsAvailable = false;
#else
inline constexpr bool threadsAvailable = true;
#endif

} // namespace engine
