#pragma once
// A small option reader: `--name value`, `--name=value`, repeatable options and positionals, and
// strict readers for the numbers options take.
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

  // `--name` as a whole number in [min, max], or `fallback` when absent; false with `error` set
  // ("--frames takes a whole number from 1 to ...") for anything else.
  bool GetWholeNumber(const std::string& name, long long fallback, long long min, long long max, long long& value,
                      std::string& error) const;
  // `--name` as a decimal number in [min, max] (for example seconds or frames per second).
  bool GetDecimal(const std::string& name, double fallback, double min, double max, double& value,
                  std::string& error) const;

 private:
  std::map<std::string, std::vector<std::string>> values;
  std::vector<std::string> positional;
  std::string problem;
};

// The whole text as a base-10 integer ("12", "-3"); no blanks, signs only in front, no exponent.
bool ParseWholeNumber(const std::string& text, long long& value);
// The whole text as a finite decimal number ("2.5", "-1", "1e3"); no blanks, no hex, inf or nan.
bool ParseDecimal(const std::string& text, double& value);
// "1280x720" into width and height, each 1..16384; false for anything else.
bool ParseSize(const std::string& text, int& width, int& height);
// "0.4,0.7" into two decimal numbers.
bool ParsePair(const std::string& text, double& a, double& b);
// The plug-in that sits next to the zolfx executable.
std::string DefaultPluginPath();
// The bundled sample photo of the source tree the tool was built from.
std::string DefaultSamplePath();

}  // namespace zolfx
