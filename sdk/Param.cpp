#include "Param.h"

#include <cmath>

namespace ffglqs {

Param::Param(std::string n, FFUInt32 t, float d) : name(std::move(n)), type(t), defaultValue(d), value(d) {
  name.copy(name16, 16);
}

ParamRange::ParamRange(std::string n, float d, float lo, float hi)
    : Param(std::move(n), FF_TYPE_STANDARD, d), min(lo), max(hi) {}

ParamBool::ParamBool(std::string n, bool d) : Param(std::move(n), FF_TYPE_BOOLEAN, d ? 1.0f : 0.0f) {}

ParamOption::ParamOption(std::string n, std::vector<std::string> labels, int d)
    : Param(std::move(n), FF_TYPE_OPTION, static_cast<float>(d)), selected(d) {
  elements.reserve(labels.size());
  for (auto& l : labels) elements.push_back({std::move(l), 0.0f});
}

// A value whose integer part names a label is kept as sent (2.0 reads 2.0, 2.7 reads 2.7);
// anything else, NaN and negative indices included, falls back to the first label.
void ParamOption::SetValue(float v) {
  const float whole = std::trunc(v);
  if (whole >= 0.0f && whole < static_cast<float>(elements.size())) {
    selected = static_cast<int>(whole);
    Param::SetValue(v);
  } else {
    selected = 0;
    Param::SetValue(0.0f);
  }
}

ParamText::ParamText(std::string n, std::string d) : ParamText(std::move(n), FF_TYPE_TEXT, std::move(d)) {}

ParamText::ParamText(std::string n, FFUInt32 type, std::string d)
    : Param(std::move(n), type, 0.0f), defaultText(d), text(std::move(d)) {}

ParamFile::ParamFile(std::string n, std::vector<std::string> ext, std::string d)
    : ParamText(std::move(n), FF_TYPE_FILE, std::move(d)), extensions(std::move(ext)) {}

}  // namespace ffglqs
