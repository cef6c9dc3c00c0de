#pragma once
#include <optional>
#include <string>

namespace platform {

// The value of an environment variable, or nothing when it is not set (an empty value is set).
std::optional<std::string> GetEnv(const char* name);

}  // namespace platform
