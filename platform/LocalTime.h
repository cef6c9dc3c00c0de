#pragma once
#include <ctime>

namespace platform {

// Breaks a calendar time down into local time; false when the system cannot.
bool LocalTime(std::time_t time, std::tm& out);

}  // namespace platform
