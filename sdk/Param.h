/*
 * The base Param holds a name, a type code, a default and a current value, plus an optional group
 * and display name. Subclasses add a range, option labels, or a text with file extensions. The
 * entry point picks a subclass by type code or IsText and then casts to it, so each subclass's
 * code must match its class: FF_TYPE_STANDARD for ParamRange, FF_TYPE_OPTION for ParamOption, and
 * FF_TYPE_FILE for ParamFile.
 */
#pragma once
// The parameter kinds an effect declares. Every parameter stores its value as a float;
// text and file parameters also hold a text (their float stays 0).
#include <memory>
#include <string>
#include <vector>

#include "FFGLTypes.h"

namespace ffglqs {

class Param {
 public:
  Param(std::string name, FFUInt32 type, float defaultValue);
  virtual ~Param() = default;

  const std::string& GetName() const { return name; }
  // The name in the 16-byte, NUL-padded field that hosts read.
  const char* GetName16() const { return name16; }
  FFUInt32 GetType() const { return type; }
  float GetValue() const { return value; }
  float GetDefault() const { return defaultValue; }
  // Stores a host write; kinds with write rules override it.
  virtual void SetValue(float v) { value = v; }
  virtual bool IsText() const { return false; }

  const std::string& GetGroup() const { return group; }
  void SetGroup(std::string g) { group = std::move(g); }
  // An empty display name falls back to the name.
  const std::string& GetDisplayName() const { return displayName.empty() ? name : displayName; }
  void SetDisplayName(std::string n) { displayName = std::move(n); }

 private:
  std::string name;
  // The constructor copies at most 16 characters into this zeroed array, so shorter names are
  // padded with NULs and byte 16 always stays NUL. A 20-character name keeps only its first 16.
  char name16[17] = {};
  FFUInt32 type;
  float defaultValue;
  float value;
  std::string group;
  std::string displayName;
};

class ParamRange : public Param {
 public:
  ParamRange(std::string name, float defaultValue, float min, float max);
  float GetMin() const { return min; }
  float GetMax() const { return max; }

 private:
  float min, max;
};

class ParamBool : public Param {
 public:
  ParamBool(std::string name, bool defaultValue);
};

class ParamOption : public Param {
 public:
  struct Element {
    std::string name;
    float value;
  };
  ParamOption(std::string name, std::vector<std::string> labels, int defaultIndex);
  void SetValue(float v) override;
  const std::vector<Element>& GetElements() const { return elements; }
  int GetSelected() const { return selected; }

 private:
  std::vector<Element> elements;
  // Always the integer part of the stored value, or 0 when a write fell back to the first label.
  int selected = 0;
};

class ParamText : public Param {
 public:
  ParamText(std::string name, std::string defaultText);
  bool IsText() const override { return true; }
  const std::string& GetText() const { return text; }
  const std::string& GetDefaultText() const { return defaultText; }
  // A null text is stored as an empty string.
  void SetText(const char* t) { text = t ? t : ""; }

 protected:
  ParamText(std::string name, FFUInt32 type, std::string defaultText);

 private:
  std::string defaultText;
  std::string text;
};

class ParamFile : public ParamText {
 public:
  ParamFile(std::string name, std::vector<std::string> extensions, std::string defaultPath);
  const std::vector<std::string>& GetExtensions() const { return extensions; }

 private:
  std::vector<std::string> extensions;
};

using ParamPtr = std::shared_ptr<Param>;

}  // namespace ffglqs
