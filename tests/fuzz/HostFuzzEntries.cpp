/*
 * Builds host calls to the registered plugin's plugMain from fuzz bytes, and separately checks
 * label-name parsing. FuzzPlugMain reads a code byte per call, Prepare fills a Call with the
 * record that code takes and points its input at it, and AnswerKeepsTheContract judges the answer.
 * One plugin instance is created on first use and kept for every input, so state left by one
 * input's calls is seen by the next. FuzzLabelNames parses the whole input as text and checks
 * every name it yields.
 */
#include "HostFuzzEntries.h"

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "FFGLPlugin.h"
#include "FaceLabels.h"
#include "PluginRegistration.h"
#include "TextAtlas.h"
#include "Utf8.h"

namespace hostfuzz {
namespace {

// Reads the fuzz input front to back; past the end every read gives zeros.
class Input {
 public:
  Input(const uint8_t* data, size_t size) : data(data), size(size) {}
  bool Done() const { return at >= size; }
  // Bytes past the end read as zero, so callers need not check Done between reads.
  uint8_t Byte() { return at < size ? data[at++] : 0; }
  uint32_t U32() {
    uint32_t v = 0;
    // Big-endian: bytes 01 02 03 04 give 0x01020304. At the end of input, zeros shift in for the
    // missing bytes.
    for (int i = 0; i < 4; ++i) v = (v << 8) | Byte();
    return v;
  }
  // A NUL-terminated text of up to 255 bytes, any bytes.
  std::string Text() {
    std::string t;
    // The first byte gives the length, 0 to 255. The loop stops at the end of input instead of
    // padding, so the text can be shorter than its length byte says.
    for (size_t n = Byte(); n > 0 && at < size; --n) t += static_cast<char>(Byte());
    return t;
  }

 private:
  const uint8_t* data;
  size_t size;
  size_t at = 0;
};

// The codes a parameter-side host call may carry, and a few that mean nothing.
constexpr std::array<FFUInt32, 33> kCodes = {0,  2,  4,  5,  6,  7,  8,  9,  10, 13, 15, 16, 20, 21, 22, 31, 32,
                                             33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48};

// Clears the pointer-wide union before writing the 32-bit value, so no stale upper bytes reach the
// plugin on 64-bit builds.
FFMixed U(FFUInt32 v) {
  FFMixed m;
  m.PointerValue = nullptr;
  m.UIntValue = v;
  return m;
}
FFMixed P(const void* p) {
  FFMixed m;
  m.PointerValue = const_cast<void*>(p);
  return m;
}

bool IsCString(const void* p) {
  // Any non-null pointer whose text ends within 2^24 bytes counts as text.
  return p && std::strlen(static_cast<const char*>(p)) < (1u << 24);
}

// One call as a host makes it: records filled from the input, honest buffer sizes, and where the
// input says so no record at all.
struct Call {
  FFUInt32 code;
  FFMixed input;
  // Storage the input points into.
  SetParameterStruct set{};
  GetParameterElementNameStruct element{};
  GetRangeStruct range{};
  GetStringStructTag string{};
  std::array<char, 64> buffer{};
  GetParamEventsStruct events{};
  std::array<ParamEventStruct, 4> eventBuffer{};
  GetThumbnailStruct thumbnail{};
  SetBeatinfoStruct beat{};
  SetHostinfoStruct host{};
  double time = 0;
  // The records point into these members, so a Call must stay in place while its input is used. A
  // copy would still point into the original.
  std::string text, text2;
};

void Prepare(Call& c, Input& in, const CFFGLPlugin& plugin) {
  const uint8_t how = in.Byte();
  // Bit 0 picks a raw 32-bit index, usually far out of range, or a byte mod count + 2, which also
  // reaches the two indexes past the last parameter. With 10 parameters, byte 25 gives 25 % 12 =
  // 1.
  const FFUInt32 index = (how & 1) ? in.U32() : in.Byte() % (plugin.GetNumParams() + 2);
  c.input = U(index);
  switch (c.code) {
    case FF_SET_PARAMETER: {
      // A host sends text to a text parameter (or no text at all) and float bits to the others.
      const ffglqs::Param* p = plugin.GetParam(index);
      // Read for every parameter kind, so the bytes consumed here do not depend on the parameter's
      // type.
      c.text = in.Text();
      c.set.ParameterNumber = index;
      if (p && p->IsText())
        c.set.NewParameterValue = P((how & 2) ? c.text.c_str() : nullptr);
      else
        c.set.NewParameterValue = U(in.U32());
      c.input = P(&c.set);
      break;
    }
    case FF_GET_PARAMETER_ELEMENT_NAME:
    case FF_GET_PARAMETER_ELEMENT_VALUE:
    case FF_SET_PARAMETER_ELEMENT_VALUE:
    case FF_GET_FILE_PARAMETER_EXTENSION:
    case FF_GET_SEPARATORELEMENT_INDEX:
      // Bit 2 chooses a full 32-bit element number or one below 256.
      c.element = {index, (how & 4) ? in.U32() : in.Byte()};
      c.input = P(&c.element);
      break;
    case FF_GET_RANGE:
      c.range.parameterNumber = index;
      c.input = P(&c.range);
      break;
    case FF_GET_PARAMETER_GROUP:
    case FF_GET_PARAMETER_DISPLAY_NAME:
      c.string = {index,
                  {(how & 4) ? nullptr : c.buffer.data(), static_cast<FFUInt32>(in.Byte() % (c.buffer.size() + 1))}};
      c.input = P(&c.string);
      break;
    case FF_GET_PARAM_EVENTS:
      // Asks for 0 to 4 events, within the four slots.
      c.events = {static_cast<FFUInt32>(in.Byte() % (c.eventBuffer.size() + 1)),
                  (how & 4) ? nullptr : c.eventBuffer.data()};
      c.input = P(&c.events);
      break;
    case FF_GET_THUMBNAIL:
      c.input = P(&c.thumbnail);
      break;
    case FF_SET_BEATINFO:
      c.beat = {BitsFloat(in.U32()), BitsFloat(in.U32())};
      c.input = P(&c.beat);
      break;
    case FF_SET_HOSTINFO:
      c.text = in.Text();
      c.text2 = in.Text();
      c.host = {c.text.c_str(), c.text2.c_str()};
      c.input = P(&c.host);
      break;
    case FF_SET_TIME:
      c.time = static_cast<double>(BitsFloat(in.U32()));
      c.input = P(&c.time);
      break;
    // Other codes carry only the index, as an unsigned value.
    default:
      break;
  }
  // With both top bits set, codes that take a record get a null pointer instead.
  if ((how & 0xC0) == 0xC0 && c.input.PointerValue != nullptr && c.code != FF_GET_NUM_PARAMETERS) {
    const bool takesRecord = c.code == FF_SET_PARAMETER || c.code == FF_GET_RANGE || c.code == FF_SET_TIME ||
                             c.code == FF_SET_BEATINFO || c.code == FF_SET_HOSTINFO || c.code == FF_GET_PARAM_EVENTS ||
                             c.code == FF_GET_PARAMETER_GROUP || c.code == FF_GET_PARAMETER_DISPLAY_NAME ||
                             c.code == FF_GET_PARAMETER_ELEMENT_NAME || c.code == FF_GET_THUMBNAIL;
    if (takesRecord) c.input = P(nullptr);  // a host that passes no record at all
  }
}

// What every answer must be whatever the input: pointers that are text, strings within the buffer.
bool AnswerKeepsTheContract(const Call& c, FFMixed answer) {
  // Calls that answer with a pointer must give null or text; other codes pass whatever they
  // answer.
  switch (c.code) {
    case FF_GET_PARAMETER_NAME:
    case FF_GET_PARAMETER_DISPLAY:
    case FF_GET_PARAMETER_ELEMENT_NAME:
    case FF_GET_FILE_PARAMETER_EXTENSION:
    case FF_GET_SHORT_NAME:
      return answer.PointerValue == nullptr || IsCString(answer.PointerValue);
    case FF_GET_PARAM_EVENTS:
      // A success answer passes only if the event count reads back as zero.
      return answer.UIntValue != FF_SUCCESS || c.events.numEvents == 0;
    default:
      return true;
  }
}

CFFGLPlugin& Instance() {
  // Created once and kept for all later inputs, so parameter values set by earlier inputs persist.
  static const std::unique_ptr<CFFGLPlugin> instance(FFGLPluginRegistration().create());
  return *instance;
}

}  // namespace

bool FuzzPlugMain(const uint8_t* data, size_t size) {
  Input in(data, size);
  CFFGLPlugin& instance = Instance();
  const FFUInt32 count = instance.GetNumParams();
  // At most 64 calls per input, and skipped codes still count toward that limit.
  for (int calls = 0; !in.Done() && calls < 64; ++calls) {
    const uint8_t pick = in.Byte();
    Call c;
    // Bit 7 takes any code below 64 from four bytes; otherwise the byte's remainder indexes
    // kCodes.
    c.code = (pick & 0x80) ? in.U32() % 64 : kCodes[pick % kCodes.size()];
    // Processing, GL instantiation, GL deinstantiation and resize are never sent.
    if (c.code == FF_PROCESS_OPENGL || c.code == FF_INSTANTIATE_GL || c.code == FF_DEINSTANTIATE_GL ||
        c.code == FF_RESIZE)
      continue;
    Prepare(c, in, instance);
    // Bit 6 sends the call to the instance; otherwise it carries no instance.
    const FFInstanceID target = (pick & 0x40) ? &instance : nullptr;
    const FFMixed answer = plugMain(c.code, c.input, target);
    if (!AnswerKeepsTheContract(c, answer)) return false;
    // count is read once before any call, so every call sequence must leave the parameter count
    // unchanged.
    if (c.code == FF_GET_NUM_PARAMETERS && answer.UIntValue != count) return false;
  }
  return true;
}

bool FuzzLabelNames(const uint8_t* data, size_t size) {
  // The raw bytes, NULs and invalid UTF-8 included, form the text.
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (const std::string& name : ParseLabelNames(text)) {
    // Each name must be non-empty, have no surrounding spaces, contain no comma, pipe or newline,
    // and fit in an atlas row once decoded.
    if (name.empty() || name.front() == ' ' || name.back() == ' ') return false;
    if (name.find_first_of(",|\n") != std::string::npos) return false;
    if (text::decodeUtf8(name).size() > text::TextAtlas::kMaxRowCodePoints) return false;
  }
  return true;
}

}  // namespace hostfuzz
