/*
 * Implements the info command. It loads a plug-in and prints its identity record, then initialises
 * it and prints its input count and a table of its parameters, one line each. The exit status is 2
 * for a bad command line, 1 when the plug-in cannot be loaded, identified or initialised, and 0
 * otherwise.
 */
#include <cstdio>
#include <string>

#include "CommandLine.h"
#include "Commands.h"
#include "ParameterValue.h"
#include "PluginClient.h"

namespace zolfx {
namespace {

void PrintParameter(const ParamInfo& p) {
  // Fixed-width columns keep the table aligned, and an empty group prints as '-'.
  std::printf("%3u  %-16s %-18s %-6s %-7s", p.index, p.name.c_str(), ("\"" + p.displayName + "\"").c_str(),
              p.group.empty() ? "-" : p.group.c_str(), ParameterTypeName(p.type).c_str());
  // What follows the type depends on it: text and file parameters show a quoted default, options
  // show every label with its index, switches show on or off, and other numbers show their range.
  if (p.IsText()) {
    std::printf(" default \"%s\"", p.defaultText.c_str());
    if (!p.extensions.empty()) {
      std::printf(" extensions");
      for (const auto& e : p.extensions) std::printf(" %s", e.c_str());
    }
  } else if (p.type == FF_TYPE_OPTION) {
    std::printf(" default %g:", p.defaultValue);
    for (size_t i = 0; i < p.options.size(); ++i) std::printf(" %zu=\"%s\"", i, p.options[i].c_str());
  } else if (p.type == FF_TYPE_BOOLEAN) {
    std::printf(" default %s", p.defaultValue > 0.5f ? "on" : "off");
  } else {
    std::printf(" default %g range %g..%g", p.defaultValue, p.min, p.max);
  }
  std::printf("\n");
}

}  // namespace

int RunInfo(int argc, char** argv) {
  CommandLine cl(argc, argv, 2, {"plugin"}, {});
  std::string error;
  if (!cl.Ok(error)) {
    std::fprintf(stderr, "zolfx info: %s\n", error.c_str());
    return 2;
  }
  PluginClient plugin;
  if (!plugin.Load(cl.Get("plugin", DefaultPluginPath()), error)) {
    std::fprintf(stderr, "zolfx info: %s\n", error.c_str());
    return 1;
  }
  const PluginInfoStruct* info = plugin.Info();
  const PluginExtendedInfoStruct* ext = plugin.ExtendedInfo();
  if (!info || !ext) {
    std::fprintf(stderr, "zolfx info: the plug-in gives no identity record\n");
    return 1;
  }
  const char* types[] = {"effect", "source", "mixer"};
  // The precisions print at most 4 characters of the id and 16 of the name, and a plug-in type
  // beyond the three known ones prints as ?.
  std::printf("id       \"%.4s\"\nname     \"%.16s\"\nAPI      %u.%u\nversion  %u.%u\ntype     %s\n",
              info->PluginUniqueID, info->PluginName, info->APIMajorVersion, info->APIMinorVersion,
              ext->PluginMajorVersion, ext->PluginMinorVersion, info->PluginType < 3 ? types[info->PluginType] : "?");
  // Inputs and parameters are asked for only after Initialise succeeds.
  if (!plugin.Initialise()) {
    std::fprintf(stderr, "zolfx info: the plug-in failed to initialise\n");
    return 1;
  }
  const FFUInt32 minInputs = plugin.MinInputs(), maxInputs = plugin.MaxInputs();
  if (minInputs == maxInputs)
    std::printf("inputs   %u\n", minInputs);
  else
    std::printf("inputs   %u to %u\n", minInputs, maxInputs);
  const auto params = plugin.Parameters();
  std::printf("parameters (%zu):\n", params.size());
  for (const auto& p : params) PrintParameter(p);
  plugin.Deinitialise();
  return 0;
}

}  // namespace zolfx
