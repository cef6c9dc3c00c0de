#pragma once
// Reading parameter values by name, each reader with its own fallback for a missing parameter.
#include <cmath>
#include <string>

#include "Plugin.h"

namespace host {

inline float ReadFloat(const ffglqs::Plugin& plugin, const std::string& name, float fallback) {
  auto p = plugin.findParam(name);
  return p ? p->GetValue() : fallback;
}

// Option indices round to the nearest integer, halves away from zero.
inline int ReadOption(const ffglqs::Plugin& plugin, const std::string& name, int fallback) {
  auto p = plugin.findParam(name);
  return p ? static_cast<int>(std::lround(p->GetValue())) : fallback;
}

inline bool ReadBool(const ffglqs::Plugin& plugin, const std::string& name, bool fallback) {
  auto p = plugin.findParam(name);
  return p ? p->GetValue() > 0.5f : fallback;
}

inline std::string ReadText(const ffglqs::Plugin& plugin, const std::string& name) {
  auto p = plugin.findParam(name);
  return p && p->IsText() ? static_cast<const ffglqs::ParamText&>(*p).GetText() : std::string();
}

}  // namespace host
