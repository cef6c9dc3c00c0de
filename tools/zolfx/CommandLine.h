#pragma once
// A small option reader: `--name value`, `--name=value`, repeatable options and positionals.
#include <map>
#include <string>
#include <vector>

namespace zolfx {

class CommandLine {
 public:
  // `valued` lists the options that take a value; any other `--x` is a flag.
  CommandLine(int argc, char** argv, int first, const std::vector<std::string>& valued,
              const std::vector<std::string>& flags);
  bool Ok(std::string& error) const;
  bool Has(const std::string& name) const { return values.count(name) > 0; }
  std::string Get(const std::string& name, const std::string& fallback = "") const;
  const std::vector<std::string>& All(const std::string& name) const;
  const std::vector<std::string>& Positional() const { return positional; }

 private:
  std::map<std::string, std::vector<std::string>> values;
  std::vector<std::string> positional;
  std::string problem;
};

// "1280x720" into width and height; false for anything else.
bool ParseSize(const std::string& text, int& width, int& height);
// The plug-in that sits next to the zolfx executable.
std::string DefaultPluginPath();
// The bundled sample photo of the source tree the tool was built from.
std::string DefaultSamplePath();

}  // namespace zolfx
