#pragma once
// Turns an effect's plain single-pass fragment text into the framework's main, pre and state
// fragment texts.
#include <string>

namespace fx {

struct MainSwitches {
  bool genericInertia = false;
  bool make3D = false;
  bool motionReveal = false;
  bool brand = false;
};

enum class PassVariant { Pre, State };

// Rewrites calls of fragile built-ins (smoothstep, normalize, sqrt, pow, atan, log2, log) to
// their safe fx versions. A name qualifies only as a call: not preceded by an identifier
// character or '.', and followed, past blanks and tabs only, by '('.
std::string RewriteSafeCalls(std::string text);

// Generic inertia is on unless the effect's text mentions "bodyVel" or "inertia" anywhere.
bool WantsGenericInertia(const std::string& source);

// prelude + safe library + rewritten(common + effect with main renamed and i_uv -> fxUV + wrapper)
std::string AssembleMainText(const std::string& source, const MainSwitches& switches);
// prelude + safe library + rewritten(common + effect with main renamed away + the variant's entry)
std::string AssemblePassText(const std::string& source, PassVariant variant);

}  // namespace fx
