#include "CommandLine.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace zolfx {

CommandLine::CommandLine(int argc, char** argv, int first, const std::vector<std::string>& valued,
                         const std::vector<std::string>& flags) {
  static const std::vector<std::string> none;
  for (int i = first; i < argc; ++i) {
    std::string a = argv[i];
    if (a.rfind("--", 0) != 0 || a == "--") {
      positional.push_back(a);
      continue;
    }
    std::string name = a.substr(2), value;
    const auto eq = name.find('=');
    const bool inlineValue = eq != std::string::npos;
    if (inlineValue) {
      value = name.substr(eq + 1);
      name = name.substr(0, eq);
    }
    if (std::find(valued.begin(), valued.end(), name) != valued.end()) {
      if (!inlineValue) {
        if (i + 1 >= argc) {
          problem = "option --" + name + " needs a value";
          continue;
        }
        value = argv[++i];
      }
      values[name].push_back(value);
    } else if (std::find(flags.begin(), flags.end(), name) != flags.end()) {
      values[name].push_back("1");
    } else {
      problem = "unknown option --" + name;
    }
  }
}

bool CommandLine::Ok(std::string& error) const {
  error = problem;
  return problem.empty();
}

std::string CommandLine::Get(const std::string& name, const std::string& fallback) const {
  auto it = values.find(name);
  return it == values.end() || it->second.empty() ? fallback : it->second.back();
}

const std::vector<std::string>& CommandLine::All(const std::string& name) const {
  static const std::vector<std::string> none;
  auto it = values.find(name);
  return it == values.end() ? none : it->second;
}

bool ParseSize(const std::string& text, int& width, int& height) {
  char tail = 0;
  return std::sscanf(text.c_str(), "%dx%d%c", &width, &height, &tail) == 2 && width > 0 && height > 0 &&
         width <= 16384 && height <= 16384;
}

std::string DefaultPluginPath() {
  char buf[4096];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "ZolPetalDrape.so";
  std::string exe(buf, static_cast<size_t>(n));
  return exe.substr(0, exe.find_last_of('/') + 1) + "ZolPetalDrape.so";
}

}  // namespace zolfx

namespace zolfx {
std::string DefaultSamplePath() { return ZOL_SAMPLES_DIR "/astronaut.jpg"; }
}  // namespace zolfx
