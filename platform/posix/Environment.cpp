/*
 * Reads environment variables through std::getenv, copying the value out.
 */
#include "Environment.h"

#include <cstdlib>

namespace platform {

std::optional<std::string> GetEnv(const char* name) {
  const char* v = std::getenv(name);
  if (!v) return std::nullopt;
  return std::string(v);
}

}  // namespace platform
