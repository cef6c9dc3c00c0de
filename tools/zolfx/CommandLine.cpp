/*
 * Parses a command's arguments into named option values and positional words, and offers typed
 * getters over them. The constructor keeps parsing past errors but records only the last problem,
 * so callers check Ok before reading options. Get returns the last value given and All returns
 * every value in order. The free parsers accept only strict decimal forms. The default paths point
 * next to the running executable or into the samples directory.
 */
#include "CommandLine.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace zolfx {

CommandLine::CommandLine(int argc, char** argv, int first, const std::vector<std::string>& valued,
                         const std::vector<std::string>& flags) {
  for (int i = first; i < argc; ++i) {
    std::string a = argv[i];
    // Anything not starting with "--", and "--" itself, is positional, so a single-dash "-x" is
    // positional too.
    if (a.rfind("--", 0) != 0 || a == "--") {
      positional.push_back(a);
      continue;
    }
    std::string name = a.substr(2), value;
    const auto eq = name.find('=');
    // --name=value carries its value inline, even when that value is empty.
    const bool inlineValue = eq != std::string::npos;
    if (inlineValue) {
      value = name.substr(eq + 1);
      name = name.substr(0, eq);
    }
    if (std::find(valued.begin(), valued.end(), name) != valued.end()) {
      if (!inlineValue) {
        // A valued option that comes last has no value, so it records the problem and stores
        // nothing.
        if (i + 1 >= argc) {
          problem = "option --" + name + " needs a value";
          continue;
        }
        // The next argument is taken whatever it looks like, so "--out --size" stores "--size" as
        // the out value.
        value = argv[++i];
      }
      values[name].push_back(value);
    } else if (std::find(flags.begin(), flags.end(), name) != flags.end()) {
      // Flags store "1" each time they appear, so All counts repeats; a value written as --flag=x
      // is ignored.
      values[name].push_back("1");
    } else {
      // Later problems overwrite earlier ones, so Ok reports only the last.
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
  // An option present with no values also falls back; repeated options resolve to the last value.
  return it == values.end() || it->second.empty() ? fallback : it->second.back();
}

const std::vector<std::string>& CommandLine::All(const std::string& name) const {
  // A static empty vector, so the reference returned for an absent option stays valid.
  static const std::vector<std::string> none;
  auto it = values.find(name);
  return it == values.end() ? none : it->second;
}

bool CommandLine::GetWholeNumber(const std::string& name, long long fallback, long long min, long long max,
                                 long long& value, std::string& error) const {
  value = fallback;
  // An absent option succeeds and holds the fallback.
  if (!Has(name)) return true;
  if (ParseWholeNumber(Get(name), value) && value >= min && value <= max) return true;
  error = "--" + name + " takes a whole number from " + std::to_string(min) + " to " + std::to_string(max) + ", not '" +
          Get(name) + "'";
  return false;
}

bool CommandLine::GetDecimal(const std::string& name, double fallback, double min, double max, double& value,
                             std::string& error) const {
  value = fallback;
  if (!Has(name)) return true;
  if (ParseDecimal(Get(name), value) && value >= min && value <= max) return true;
  char range[96];
  std::snprintf(range, sizeof range, " takes a number from %g to %g, not '", min, max);
  error = "--" + name + range + Get(name) + "'";
  return false;
}

bool ParseWholeNumber(const std::string& text, long long& value) {
  // Text longer than 20 characters cannot be a long long even with a sign, so it fails before
  // strtoll runs.
  if (text.empty() || text.size() > 20) return false;
  size_t i = text[0] == '-' || text[0] == '+' ? 1 : 0;
  if (i == text.size()) return false;
  // Only digits may follow the sign; strtoll alone would skip leading blanks and stop at trailing
  // junk.
  for (size_t j = i; j < text.size(); ++j)
    if (text[j] < '0' || text[j] > '9') return false;
  errno = 0;
  const long long v = std::strtoll(text.c_str(), nullptr, 10);
  // ERANGE marks values beyond the long long range, such as 9999999999999999999.
  if (errno == ERANGE) return false;
  value = v;
  return true;
}

bool ParseDecimal(const std::string& text, double& value) {
  if (text.empty()) return false;
  // Digits, one point, a sign in front and an exponent only: strtod alone would also take blanks,
  // hexadecimal, "inf" and "nan".
  for (char c : text)
    if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E')) return false;
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(text.c_str(), &end);
  // Rejects text that strtod leaves partly unread, such as "1.2.3" or "1e", and results that
  // overflow, such as "1e999".
  if (!end || *end != '\0' || errno == ERANGE || !std::isfinite(v)) return false;
  value = v;
  return true;
}

bool ParseSize(const std::string& text, int& width, int& height) {
  // Splits at the first lowercase x only, so "640X360" fails.
  const auto x = text.find('x');
  long long w = 0, h = 0;
  if (x == std::string::npos || !ParseWholeNumber(text.substr(0, x), w) || !ParseWholeNumber(text.substr(x + 1), h))
    return false;
  // Rejects "+640x360" and "640x+360", which ParseWholeNumber alone would accept. A minus on the
  // height fails through h < 1.
  if (text[0] == '+' || text[0] == '-' || text[x + 1] == '+' || w < 1 || h < 1 || w > 16384 || h > 16384) return false;
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return true;
}

bool ParsePair(const std::string& text, double& a, double& b) {
  const auto comma = text.find(',');
  // Splits at the first comma; text after a second comma makes the second number fail, since
  // ParseDecimal refuses commas.
  return comma != std::string::npos && ParseDecimal(text.substr(0, comma), a) &&
         ParseDecimal(text.substr(comma + 1), b);
}

std::string DefaultPluginPath() {
  char buf[4096];
  // readlink does not terminate its result, hence the one-byte reserve and the explicit length n.
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  // Falls back to the bare file name when the link cannot be read.
  if (n <= 0) return "ZolPetalDrape.so";
  std::string exe(buf, static_cast<size_t>(n));
  // Keeps the executable's directory up to its last slash and appends the plugin's file name.
  return exe.substr(0, exe.find_last_of('/') + 1) + "ZolPetalDrape.so";
}

std::string DefaultSamplePath() {
  // ZOL_SAMPLES_DIR must be a string literal macro, joined to the file name by literal
  // concatenation.
  return ZOL_SAMPLES_DIR "/astronaut.jpg";
}

}  // namespace zolfx
