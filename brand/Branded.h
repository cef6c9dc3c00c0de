#pragma once
// The brand overlay mixed in between the framework and an effect: the brand parameters, the logo
// and brand text lines, and the per-frame brand update that hands them to the main program.
#include <GL/glew.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

#include "BrandFolders.h"
#include "BrandLogo.h"
#include "BrandText.h"
#include "FontCatalogue.h"
#include "LocalTime.h"
#include "LogoPath.h"
#include "Param.h"
#include "ParamReader.h"
#include "SteadyClock.h"

template <class Base>
class Branded : public Base {
 public:
  Branded() = default;

  // Frees the brand textures, then the base's GL objects.
  void OnGLRelease() override;
  // Renders the brand text, looks at the logo, binds both and sets the brand uniforms on `program`.
  void OnBrandUniforms(GLuint program) override;
  // Unbinds the brand textures.
  void OnBrandDrawn() override;

  // The effect's brand text lines for this frame; the default reads the brand text parameter.
  virtual void OnBrandLines(std::vector<std::string>& lines);

  const brand::BrandLogo& Logo() const { return brandLogo; }
  bool BrandLogoLoaded() const override { return brandLogo.loaded(); }

 protected:
  // Declares the brand parameters after the effect's own; every one is in the group "Logo".
  void addBrandParams(const std::string& textParamName, const std::string& defaultText, bool addFont, int defaultPlace,
                      int defaultFont);
  int updateBrandText();
  void updateLogo();

  std::string brandTextParam;
  brand::BrandText brandText;
  brand::BrandLogo brandLogo;
};

template <class Base>
void Branded<Base>::OnGLRelease() {
  brandText.release();
  brandLogo.release();
  Base::OnGLRelease();
}

template <class Base>
void Branded<Base>::OnBrandLines(std::vector<std::string>& lines) {
  if (brandTextParam.empty()) return;
  for (auto& line : brand::splitBrandLines(host::ReadText(*this, brandTextParam))) lines.push_back(std::move(line));
}

template <class Base>
int Branded<Base>::updateBrandText() {
  std::vector<std::string> lines;
  OnBrandLines(lines);
  // A time that cannot be broken down reads as all fields 0.
  std::tm local{};
  if (!platform::LocalTime(std::time(nullptr), local)) local = std::tm{};
  const auto& catalogue = text::fontCatalogue();
  const auto& font = brand::brandFont(catalogue, host::ReadOption(*this, "Font", 0));
  return brandText.updateBrandText(std::move(lines), font, local);
}

template <class Base>
void Branded<Base>::updateLogo() {
  brandLogo.updateLogo(brand::cleanLogoPath(host::ReadText(*this, "Logo")), platform::SteadySeconds(),
                       platform::brandFolders);
}

template <class Base>
void Branded<Base>::OnBrandUniforms(GLuint program) {
  const int lines = updateBrandText();
  updateLogo();
  glActiveTexture(GL_TEXTURE0 + brand::BrandText::kTextureUnit);
  glBindTexture(GL_TEXTURE_2D, brandText.texture());
  glUniform1i(glGetUniformLocation(program, "brandTex"), brand::BrandText::kTextureUnit);
  glActiveTexture(GL_TEXTURE0 + brand::BrandLogo::kTextureUnit);
  glBindTexture(GL_TEXTURE_2D, brandLogo.texture());
  glUniform1i(glGetUniformLocation(program, "brandLogo"), brand::BrandLogo::kTextureUnit);
  glActiveTexture(GL_TEXTURE1);
  glUniform4fv(glGetUniformLocation(program, "brandRow"), brand::BrandText::kMaxLines, brandText.rows().data());
  glUniform1i(glGetUniformLocation(program, "brandLines"), lines);
  glUniform4f(glGetUniformLocation(program, "brandLogoInfo"), brandLogo.loaded() ? 1.0f : 0.0f, brandLogo.aspect(),
              float(host::ReadOption(*this, "Logo_Place", 0)), host::ReadFloat(*this, "Logo_Opacity", 1.0f));
  glUniform4f(glGetUniformLocation(program, "brandLogoPos"), host::ReadFloat(*this, "Logo_X", 0.0f),
              host::ReadFloat(*this, "Logo_Y", 0.0f), host::ReadFloat(*this, "Logo_Size", 1.0f),
              float(brandLogo.height()));
}

template <class Base>
void Branded<Base>::OnBrandDrawn() {
  glActiveTexture(GL_TEXTURE0 + brand::BrandText::kTextureUnit);
  glBindTexture(GL_TEXTURE_2D, 0);
  glActiveTexture(GL_TEXTURE0 + brand::BrandLogo::kTextureUnit);
  glBindTexture(GL_TEXTURE_2D, 0);
  glActiveTexture(GL_TEXTURE1);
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
