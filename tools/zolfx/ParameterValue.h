#pragma once
// Reading a parameter value typed on the command line, the same way for every kind: an option
// takes its label or its index, a switch on/off (true/false, 1/0), every other number kind a
// number within the range the plug-in declares. Anything else is refused with one line that says
// what the parameter takes.
#include <string>

#include "PluginClient.h"

namespace zolfx {

// The float a host sends for `text`; false with `error` set when the parameter does not take it.
// Text and file parameters take any text and are not read here.
bool ParameterValue(const ParamInfo& parameter, const std::string& text, float& value, std::string& error);

// A name for a parameter type ("range", "option", "colour:hue"...), "type N" for one it does not know.
std::string ParameterTypeName(FFUInt32 type);

}  // namespace zolfx
