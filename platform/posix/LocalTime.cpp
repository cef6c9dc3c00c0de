/*
 * Uses the reentrant localtime_r, writing into the caller's tm.
 */
#include "LocalTime.h"

namespace platform {

bool LocalTime(std::time_t time, std::tm& out) {
  return localtime_r(&time, &out) != nullptr;
}

}  // namespace platform
