#pragma once
// Turns an effect's plain single-pass fragment text into the framework's main, pre and state
// fragment texts.
#include <string>
#include <utility>
#include <vector>

namespace fx {

struct MainSwitches {
  bool genericInertia = false;
  bool make3D = false;
  bool motionReveal = false;
  bool brand = false;
};

// Settings a specialised main program takes as compile-time constants, so the compiler drops
// the code they switch off. Equal settings give equal text.
struct Specialisation {
  MainSwitches switches;
  bool brandLogo = true;  // false: no logo is loaded, so every logo function draws nothing
  // Names fixed to a value: name and GLSL literal (parameters, and an effect's own constants).
  std::vector<std::pair<std::string, std::string>> constants;

  // The lines the specialised text starts with; also the program's cache key.
  std::string Prelude() const;
};

// A parameter value as a GLSL literal that reads back as the same float; empty for values that
// have none (infinities, NaN).
std::string FloatLiteral(float value);

enum class PassVariant { Pre, State };

// Rewrites calls of fragile built-ins (smoothstep, normalize, sqrt, pow, atan, log2, log) to
// their safe fx versions. A name qualifies only as a call: not preceded by an identifier
// character or '.', and followed, past blanks and tabs only, by '('.
std::string RewriteSafeCalls(std::string text);

// Generic inertia is on unless the effect's text mentions "bodyVel" or "inertia" anywhere.
bool WantsGenericInertia(const std::string& source);

// prelude + safe library + rewritten(common + effect with main renamed and i_uv -> fxUV + wrapper)
std::string AssembleMainText(const std::string& source, const MainSwitches& switches);
// The main text with the specialisation's constants in place of its switches and parameters.
std::string AssembleSpecialisedText(const std::string& source, const Specialisation& specialisation);
// prelude + safe library + rewritten(common + effect with main renamed away + the variant's entry)
std::string AssemblePassText(const std::string& source, PassVariant variant);

}  // namespace fx
