/*
 * Turns command-line text into the float a host sends for a plug-in parameter. Options are read by
 * label or index, booleans and events by on/off words, and integers and other numbers by parsing
 * followed by an inclusive range check. Each refusal builds one error line that names what the
 * parameter takes. ParameterTypeName gives the short type names that the info table prints.
 */
#include "ParameterValue.h"

#include <cmath>
#include <cstdio>

#include "CommandLine.h"

namespace zolfx {
namespace {

std::string Number(float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

bool OptionValue(const ParamInfo& p, const std::string& text, float& value, std::string& error) {
  // Labels are matched before indices, so an option labelled '2' is chosen by that label even when
  // index 2 exists.
  for (size_t i = 0; i < p.options.size(); ++i)
    if (p.options[i] == text) {
      value = static_cast<float>(i);
      return true;
    }
  long long index = 0;
  if (ParseWholeNumber(text, index) && index >= 0 && index < static_cast<long long>(p.options.size())) {
    value = static_cast<float>(index);
    return true;
  }
  // Example: mode takes one of "a", "b" (or its index 0 to 1), not 'x'.
  error = p.name + " takes one of";
  for (size_t i = 0; i < p.options.size(); ++i) error += (i ? ", \"" : " \"") + p.options[i] + "\"";
  error += " (or its index 0 to " + std::to_string(p.options.size() - 1) + "), not '" + text + "'";
  return false;
}

bool SwitchValue(const ParamInfo& p, const std::string& text, float& value, std::string& error) {
  if (text == "on" || text == "true" || text == "1") {
    value = 1.0f;
    return true;
  }
  if (text == "off" || text == "false" || text == "0") {
    value = 0.0f;
    return true;
  }
  error = p.name + " takes on or off, not '" + text + "'";
  return false;
}

}  // namespace

bool ParameterValue(const ParamInfo& p, const std::string& text, float& value, std::string& error) {
  if (p.type == FF_TYPE_OPTION) return OptionValue(p, text, value, error);
  if (p.type == FF_TYPE_BOOLEAN || p.type == FF_TYPE_EVENT) return SwitchValue(p, text, value, error);
  const bool whole = p.type == FF_TYPE_INTEGER;
  double v = 0;
  long long n = 0;
  // Integer parameters go through the whole-number parser, so '2.5' is refused rather than
  // truncated.
  const bool parsed = whole ? ParseWholeNumber(text, n) : ParseDecimal(text, v);
  if (whole) v = static_cast<double>(n);
  // The range is inclusive and is checked on the double before it is narrowed to float; a failed
  // parse is refused with the same message as an out-of-range value.
  if (parsed && v >= p.min && v <= p.max) {
    value = static_cast<float>(v);
    return true;
  }
  error = p.name + " takes " + (whole ? "a whole number" : "a number") + " from " + Number(p.min) + " to " +
          Number(p.max) + ", not '" + text + "'";
  return false;
}

std::string ParameterTypeName(FFUInt32 type) {
  switch (type) {
    case FF_TYPE_BOOLEAN:
      return "bool";
    case FF_TYPE_EVENT:
      return "event";
    case FF_TYPE_RED:
      return "colour:red";
    case FF_TYPE_GREEN:
      return "colour:green";
    case FF_TYPE_BLUE:
      return "colour:blue";
    case FF_TYPE_XPOS:
      return "xpos";
    case FF_TYPE_YPOS:
      return "ypos";
    case FF_TYPE_STANDARD:
      return "range";
    case FF_TYPE_OPTION:
      return "option";
    case FF_TYPE_BUFFER:
      return "buffer";
    case FF_TYPE_INTEGER:
      return "integer";
    case FF_TYPE_FILE:
      return "file";
    case FF_TYPE_TEXT:
      return "text";
    case FF_TYPE_HUE:
      return "colour:hue";
    case FF_TYPE_SATURATION:
      return "colour:saturation";
    case FF_TYPE_BRIGHTNESS:
      return "colour:brightness";
    case FF_TYPE_ALPHA:
      return "colour:alpha";
    default:
      // An unknown type prints its number, for example 'type 42'.
      return "type " + std::to_string(type);
  }
}

}  // namespace zolfx
