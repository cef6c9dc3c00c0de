// One driver for every fuzz target: the target's entry point is ZOL_FUZZ_ENTRY, declared in
// ZOL_FUZZ_HEADER; an entry returns false when its input broke an invariant of the code under
// test. Built with libFuzzer it is the fuzz target; built without, it replays the files found in
// the folders named on its command line (the target's seeds and the inputs that once failed).
#include <cstdlib>

#include ZOL_FUZZ_HEADER

#ifdef ZOL_LIBFUZZER

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!ZOL_FUZZ_ENTRY(data, size)) std::abort();
  return 0;
}

#else

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

int main(int argc, char** argv) {
  int replayed = 0, failed = 0;
  for (int a = 1; a < argc; ++a) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(argv[a]))
      if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const auto& path : files) {
      std::ifstream in(path, std::ios::binary);
      const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      ++replayed;
      if (!ZOL_FUZZ_ENTRY(bytes.data(), bytes.size())) {
        ++failed;
        std::cout << "broke an invariant: " << path.string() << "\n";
      }
    }
  }
  std::cout << replayed - failed << " passed, " << failed << " failed\n";
  return failed == 0 && replayed > 0 ? 0 : 1;
}

#endif
