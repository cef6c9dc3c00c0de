/*
 * Builds GLSL texts by concatenating the effect source with embedded library pieces. Each text
 * starts with #define lines (switches, constants or the pass kind) and kPassTail, followed by the
 * safe library. After them come common, the effect with its main renamed, and the wrapper or the
 * variant's entry. Built-in calls are rewritten only in that last part, so the safe library is
 * never rewritten.
 */
#include "ShaderAssembly.h"

#include <cmath>
#include <cstdio>
#include <utility>

#include "Embedded.h"

ZOL_EMBEDDED(zol_glsl_common);
ZOL_EMBEDDED(zol_glsl_safe);
ZOL_EMBEDDED(zol_glsl_wrapper);
ZOL_EMBEDDED(zol_glsl_pre_entry);
ZOL_EMBEDDED(zol_glsl_state_entry);

namespace fx {
namespace {

bool IsIdentifierChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool IsCallAt(const std::string& text, size_t pos, size_t nameLength) {
  // Example: in "pow (a, b)" the name is a call; "mypow(", "v.pow(" and "power(" are not, the last
  // because 'e' follows the name.
  if (pos > 0 && (IsIdentifierChar(text[pos - 1]) || text[pos - 1] == '.')) return false;
  size_t i = pos + nameLength;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  return i < text.size() && text[i] == '(';
}

void ReplaceFirst(std::string& text, const std::string& from, const std::string& to) {
  const size_t pos = text.find(from);
  if (pos != std::string::npos) text.replace(pos, from.size(), to);
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  // Searching resumes past the inserted text, so a replacement that contains the searched text is
  // not matched again.
  for (size_t pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos + to.size()))
    text.replace(pos, from.size(), to);
}

std::string Text(const unsigned char* data, unsigned long long size) { return std::string(zol::EmbeddedText(data, size)); }

// The two coordinates are set by the entry before the effect runs; the explicit zero keeps the
// compiler from warning that functions read them uninitialised.
const char* kPassTail = "vec2 fxUV = vec2(0.0);\nvec2 fxUV0 = vec2(0.0);\nuniform sampler2D revealField;\n";

}  // namespace

std::string RewriteSafeCalls(std::string text) {
  static const std::pair<const char*, const char*> kPairs[] = {
      {"smoothstep", "fxSmoothstep"}, {"normalize", "fxNormalize"}, {"sqrt", "fxSqrt"}, {"pow", "fxPow"},
      {"atan", "fxAtan"},             {"log2", "fxLog2"},           {"log", "fxLog"},
  };
  // The capitalised replacements do not contain the lower-case names, so a rewritten call is never
  // matched again. "log2(" is not taken as a call of log, because '2' follows the name.
  for (const auto& [from, to] : kPairs) {
    const std::string name = from, replacement = to;
    size_t pos = text.find(name);
    while (pos != std::string::npos) {
      if (IsCallAt(text, pos, name.size())) {
        text.replace(pos, name.size(), replacement);
        // A hit skips the replacement; a non-call moves on by one character, so overlapping text
        // is still searched.
        pos = text.find(name, pos + replacement.size());
      } else {
        pos = text.find(name, pos + 1);
      }
    }
  }
  return text;
}

bool WantsGenericInertia(const std::string& source) {
  return source.find("bodyVel") == std::string::npos && source.find("inertia") == std::string::npos;
}

namespace {

std::string SwitchLines(const MainSwitches& s) {
  auto flag = [](bool on) { return on ? "1" : "0"; };
  // Example: genericInertia and motionReveal on give "#define FX_GENERIC_INERTIA 1", then
  // FX_MAKE_3D 0, FX_MOTION_REVEAL 1 and FX_BRAND 0, one line each.
  return std::string("#define FX_GENERIC_INERTIA ") + flag(s.genericInertia) + "\n#define FX_MAKE_3D " +
         flag(s.make3D) + "\n#define FX_MOTION_REVEAL " + flag(s.motionReveal) + "\n#define FX_BRAND " + flag(s.brand) +
         "\n";
}

std::string MainBody(const std::string& source) {
  std::string effect = source;
  // Only the first exact "void main()" is renamed; other spacings keep their name.
  ReplaceFirst(effect, "void main()", "void fxMainZol()");
  ReplaceAll(effect, "i_uv", "fxUV");
  // The wrapper goes through the rewrite with the effect.
  return RewriteSafeCalls(Text(zol_glsl_common, zol_glsl_common_size) + effect +
                          Text(zol_glsl_wrapper, zol_glsl_wrapper_size));
}

}  // namespace

std::string Specialisation::Prelude() const {
  std::string text = SwitchLines(switches);
  if (!brandLogo) text += "#define FX_NO_BRAND_LOGO 1\n";
  // The parameter uniforms are declared above this text, so from here on their names read as
  // the constants.
  for (const auto& [name, literal] : constants) text += "#define " + name + " " + literal + "\n";
  return text;
}

std::string FloatLiteral(float value) {
  if (!std::isfinite(value)) return {};
  char text[32];
  // Nine significant digits read back as the same float. Example: 2.0f prints "2", gains ".0" and
  // becomes "(2.0)"; 1e10 prints "1e+10" and stays as it is. The parentheses keep a negative value
  // such as "(-0.5)" whole next to an operator.
  std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
  std::string literal = text;
  if (literal.find_first_of(".e") == std::string::npos) literal += ".0";
  return "(" + literal + ")";
}

std::string AssembleMainText(const std::string& source, const MainSwitches& s) {
  return SwitchLines(s) + kPassTail + Text(zol_glsl_safe, zol_glsl_safe_size) + MainBody(source);
}

std::string AssembleSpecialisedText(const std::string& source, const Specialisation& specialisation) {
  // Differs from the main text only in its leading lines.
  return specialisation.Prelude() + kPassTail + Text(zol_glsl_safe, zol_glsl_safe_size) + MainBody(source);
}

std::string AssemblePassText(const std::string& source, PassVariant variant) {
  std::string effect = source;
  // The effect's main is renamed away and the variant's entry is appended after the effect.
  ReplaceFirst(effect, "void main()", "void fxUnusedMainZol()");
  const bool pre = variant == PassVariant::Pre;
  const std::string entry =
      pre ? Text(zol_glsl_pre_entry, zol_glsl_pre_entry_size) : Text(zol_glsl_state_entry, zol_glsl_state_entry_size);
  const std::string body = RewriteSafeCalls(Text(zol_glsl_common, zol_glsl_common_size) + effect + entry);
  const std::string prelude = std::string(pre ? "#define FX_PRE 1\n" : "#define FX_STATE 1\n") + kPassTail;
  return prelude + Text(zol_glsl_safe, zol_glsl_safe_size) + body;
}

}  // namespace fx
