#pragma once
// Readable names for parameterised text cases.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace texttest {

// A test name from a case description: letters and digits kept, everything else an underscore.
template <typename Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& info, const char* text) {
  std::string name = std::to_string(info.index) + "_";
  for (const char* c = text; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
  return name;
}

}  // namespace texttest
