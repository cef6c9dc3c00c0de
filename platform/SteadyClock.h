#pragma once
#include <chrono>

namespace platform {

// Seconds on the monotonic clock: for intervals and waits, never for dates.
inline double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace platform
