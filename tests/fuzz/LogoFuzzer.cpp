// libFuzzer target for the logo decoder: configure with CC=clang CXX=clang++ -DZOL_FUZZ=ON
// -DZOL_SANITIZE=ON, build logo_fuzzer and run it (a folder of small pictures makes a good corpus).
#include <cstdlib>

#include "LogoFuzzEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!logofuzz::FuzzDecodeLogo(data, size)) std::abort();
  return 0;
}
