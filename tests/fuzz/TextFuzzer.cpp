// libFuzzer target: configure with CC=clang CXX=clang++ -DZOL_FUZZ=ON -DZOL_SANITIZE=ON, build
// text_fuzzer and run it.
#include <cstdlib>

#include "TextFuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!textfuzz::FuzzTextInput(data, size)) std::abort();
  return 0;
}
