#pragma once
// The brand overlay mixed in between the framework and an effect: the brand parameters and the
// brand hooks. The logo, brand text and their per-frame update attach here.
#include <algorithm>
#include <string>
#include <vector>

#include "FontCatalogue.h"
#include "Param.h"

template <class Base>
class Branded : public Base {
 public:
  Branded() = default;

  // The effect's brand text lines for this frame; the default reads the brand text parameter.
  virtual void OnBrandLines(std::vector<std::string>& lines);

 protected:
  // Declares the brand parameters after the effect's own; every one is in the group "Logo".
  void addBrandParams(const std::string& textParamName, const std::string& defaultText, bool addFont,
                      int defaultPlace, int defaultFont);

  std::string brandTextParam;
};

template <class Base>
void Branded<Base>::OnBrandLines(std::vector<std::string>& lines) {
  if (brandTextParam.empty()) return;
  auto p = this->findParam(brandTextParam);
  if (!p || !p->IsText()) return;
  const std::string& t = static_cast<const ffglqs::ParamText&>(*p).GetText();
  std::string line;
  for (size_t i = 0; i <= t.size(); ++i) {
    if (i == t.size()) {
      lines.push_back(line);
    } else if (t[i] == '\n' || t[i] == '|' || t[i] == '\r') {
      lines.push_back(line);
      line.clear();
      if (t[i] == '\r' && i + 1 < t.size() && t[i + 1] == '\n') ++i;
    } else {
      line += t[i];
    }
  }
}

template <class Base>
void Branded<Base>::addBrandParams(const std::string& textParamName, const std::string& defaultText, bool addFont,
                                   int defaultPlace, int defaultFont) {
  this->brandEnabled = true;
  if (!textParamName.empty()) {
    brandTextParam = textParamName;
    if (!this->findParam(textParamName)) this->template AddParam<ffglqs::ParamText>(textParamName, defaultText);
  }
  if (addFont && !this->findParam("Font")) {
    auto labels = text::fontCatalogueNames();
    int d = std::min<int>(defaultFont, static_cast<int>(labels.size()) - 1);
    this->template AddParam<ffglqs::ParamOption>("Font", labels, d < 0 ? 0 : d);
  }
  std::vector<ffglqs::ParamPtr> added;
  added.push_back(this->template AddParam<ffglqs::ParamFile>(
      "Logo", std::vector<std::string>{"png", "jpg", "jpeg", "bmp", "tga", "gif"}, ""));
  added.push_back(this->template AddParam<ffglqs::ParamOption>(
      "Logo_Place",
      std::vector<std::string>{"Off", "With Text", "Top Left", "Top Right", "Bottom Left", "Bottom Right", "Center"},
      defaultPlace));
  added.push_back(this->template AddParam<ffglqs::ParamRange>("Logo_Size", 1.0f, 0.1f, 4.0f));
  added.push_back(this->template AddParam<ffglqs::ParamRange>("Logo_X", 0.0f, -0.5f, 0.5f));
  added.push_back(this->template AddParam<ffglqs::ParamRange>("Logo_Y", 0.0f, -0.5f, 0.5f));
  added.push_back(this->template AddParam<ffglqs::ParamRange>("Logo_Opacity", 1.0f, 0.0f, 1.0f));
  for (auto& p : added) p->SetGroup("Logo");
}
