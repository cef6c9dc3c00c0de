/*
 * Provides two fixed lists that pair the same 24 face-parameter names, in the same order, with a
 * float from the low or the high end of their range. Each list is built once in a function-local
 * static and returned by reference.
 */
#pragma once
// The face parameters at the low and the high ends of their ranges, for tests that run every style
// at extreme settings.
#include <string>
#include <utility>
#include <vector>

namespace facetest {

using Settings = std::vector<std::pair<std::string, float>>;

inline const Settings& LowExtremes() {
  // A function-local static is initialised once, thread-safely, on the first call. Every caller
  // then shares one list that lives until the program ends.
  static const Settings low = {
      {"Tint", 0.0f},        {"Face_Pop", 0.0f},     {"Line_Width", 0.5f}, {"Label_Size", 0.5f}, {"Box_Pad", 0.0f},
      {"Scan", 0.0f},        {"Scanlines", 0.0f},    {"Grain", 0.0f},      {"Clones", 0.0f},     {"Clone_Rate", 0.0f},
      {"Band_Length", 0.0f}, {"Jaw", 0.0f},          {"Zoom", 0.0f},       {"Offset", 0.0f},     {"Slices", 0.0f},
      {"Drape_Width", 0.6f}, {"Drape_Height", 0.2f}, {"Bloom_Size", 0.3f}, {"Density", 0.0f},    {"Card_Size", 0.4f},
      {"Card_Aspect", 0.4f}, {"Card_Tilt", 0.0f},    {"Card_Zoom", 0.5f},  {"Text_Noise", 0.0f}};
  return low;
}

inline const Settings& HighExtremes() {
  // Several high values exceed 1, such as 40 for Clones, so the values are not all fractions.
  static const Settings high = {
      {"Tint", 1.0f},        {"Face_Pop", 1.0f},     {"Line_Width", 8.0f}, {"Label_Size", 3.0f}, {"Box_Pad", 1.0f},
      {"Scan", 1.0f},        {"Scanlines", 1.0f},    {"Grain", 1.0f},      {"Clones", 40.0f},    {"Clone_Rate", 10.0f},
      {"Band_Length", 1.5f}, {"Jaw", 1.0f},          {"Zoom", 2.0f},       {"Offset", 3.0f},     {"Slices", 1.0f},
      {"Drape_Width", 4.5f}, {"Drape_Height", 1.5f}, {"Bloom_Size", 3.0f}, {"Density", 1.0f},    {"Card_Size", 3.0f},
      {"Card_Aspect", 1.6f}, {"Card_Tilt", 1.0f},    {"Card_Zoom", 3.0f},  {"Text_Noise", 1.0f}};
  return high;
}

}  // namespace facetest
