/*
 * Retraces how stb_truetype reads a 'CFF ' table, without drawing anything. checkCffOpening walks
 * the header and the name, top DICT, string and global subroutine INDEXes through one Buffer sized
 * like stb_truetype's opening buffer. It then reads the top DICT's CharStrings, FDArray and
 * FDSelect offsets and keeps the resulting ranges in a CffLayout. cffGlyphIsDrawable rebuilds
 * Buffers from those ranges and runs CharstringWalk over one glyph. All Buffers made during one
 * check share a single failed flag, so a bad read in any copy fails the whole check.
 */
#include "CffCheck.h"

#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace text {
namespace {

// stb_truetype opens the table as a buffer of 512 MiB, whatever the table's length.
constexpr int32_t kOpeningBufferSize = 512 * 1024 * 1024;
// Caps that stop Run: 65536 executed operators, including those inside subroutines, and 65536
// counted outline vertices.
constexpr int kMaxCharstringSteps = 1 << 16;
constexpr int64_t kMaxCharstringVertices = 1 << 16;

// Reinterprets the bits as signed, so 0xFFFFFFFF becomes -1. An offset read as unsigned can
// therefore turn negative, and Seek or Range then rejects it.
int32_t Wrap(uint32_t v) {
  return static_cast<int32_t>(v);
}

// One of stb_truetype's buffers over the table, read the way it reads them. Where stb_truetype
// would read outside the table, or would fail one of its own assertions, the check fails instead.
class Buffer {
 public:
  // base is where this buffer starts in table and may lie outside it; size is its logical length.
  // Bytes are checked against the table only when read, so a buffer may claim more than the table
  // holds.
  Buffer(std::span<const uint8_t> table, bool& failed, int64_t base, int32_t size)
      : table(table), failed(&failed), base(base), size(size) {}

  int32_t Cursor() const { return cursor; }
  int32_t Size() const { return size; }
  int64_t Base() const { return base; }
  bool AtEnd() const { return cursor >= size; }

  uint8_t Get8() {
    const uint8_t v = Peek8();
    if (cursor < size) ++cursor;
    return v;
  }
  // Past the buffer's own end this yields 0 without failing; inside the buffer but outside the
  // table it fails. Example: base 100, size 50, a 120-byte table: cursor 10 reads byte 110, cursor
  // 30 fails, cursor 50 gives 0.
  uint8_t Peek8() {
    if (cursor >= size) return 0;
    const int64_t at = base + cursor;
    if (at < 0 || at >= static_cast<int64_t>(table.size())) {
      *failed = true;
      return 0;
    }
    return table[static_cast<size_t>(at)];
  }
  // Seeking exactly to size is allowed and leaves the buffer at its end. A negative or larger
  // target fails and parks the cursor at the end, so later reads give 0.
  void Seek(int64_t o) {
    if (o > size || o < 0) {
      *failed = true;
      cursor = size;
      return;
    }
    cursor = static_cast<int32_t>(o);
  }
  void Skip(int64_t o) { Seek(cursor + o); }
  // Builds an n-byte big-endian value; n outside 1..4 sets the flag.
  uint32_t Get(int n) {
    if (n < 1 || n > 4) *failed = true;
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) v = (v << 8) | Get8();
    return v;
  }
  // The result is measured within this buffer and shares its flag. A request out of range gives an
  // empty buffer at base 0 without setting the flag.
  Buffer Range(int64_t o, int64_t s) const {
    if (o < 0 || s < 0 || o > size || s > size - o) return Buffer(table, *failed, 0, 0);
    return Buffer(table, *failed, base + o, static_cast<int32_t>(s));
  }

  // Consumes a whole INDEX from the cursor and returns it: count, offset size, count+1 offsets,
  // then data as long as the last offset minus 1. Example: count 2, offset size 1, offsets 1,4,9
  // gives 2+1+3+8 = 14 bytes. A count of 0 gives just 2 bytes.
  Buffer Index() {
    const int32_t start = cursor;
    const uint32_t count = Get(2);
    if (count) {
      const int offsetSize = Get8();
      if (offsetSize < 1 || offsetSize > 4) *failed = true;
      Skip(int64_t{offsetSize} * count);
      // A last offset of 0 wraps to -1, so the skip goes back one byte instead of far forward.
      Skip(Wrap(Get(offsetSize) - 1));
    }
    return Range(start, cursor - start);
  }
  // Rewinds first, so the buffer must begin at an INDEX, as buffers returned by Index do.
  int32_t IndexCount() {
    Seek(0);
    return static_cast<int32_t>(Get(2));
  }
  // Works on a copy, so this buffer's cursor is untouched. Offsets count from the byte before the
  // data, so entry i starts at 2 + (count+1)*offsetSize + offset[i]. Example: count 2, size 1,
  // offsets 1,4,9: entry 1 is at 9, 5 bytes long.
  Buffer IndexEntry(int64_t i) const {
    Buffer b = *this;
    b.Seek(0);
    const int64_t count = b.Get(2);
    const int offsetSize = b.Get8();
    if (i < 0 || i >= count || offsetSize < 1 || offsetSize > 4) *failed = true;
    b.Skip(i * offsetSize);
    const int64_t start = Wrap(b.Get(offsetSize));
    const int64_t end = Wrap(b.Get(offsetSize));
    const int64_t at = 2 + (count + 1) * offsetSize + start;
    if (at != static_cast<int32_t>(at) || end - start != static_cast<int32_t>(end - start)) *failed = true;
    return b.Range(at, end - start);
  }

  // Decodes one operand by its first byte, returning negatives as their bit pattern. 32..246 take
  // one byte (139 gives 0). 247..250 and 251..254 take two (247,0 gives 108; 251,0 gives -108). 28
  // and 29 are followed by 2 or 4 bytes. Any other first byte fails.
  uint32_t DictInteger() {
    const int b0 = Get8();
    if (b0 >= 32 && b0 <= 246) return static_cast<uint32_t>(b0 - 139);
    if (b0 >= 247 && b0 <= 250) return static_cast<uint32_t>((b0 - 247) * 256 + Get8() + 108);
    if (b0 >= 251 && b0 <= 254) return static_cast<uint32_t>(-(b0 - 251) * 256 - Get8() - 108);
    if (b0 == 28) return Get(2);
    if (b0 == 29) return Get(4);
    *failed = true;
    return 0;
  }
  // Byte 30 opens a real number, skipped up to the first byte with an 0xF nibble in either half,
  // or to the buffer end.
  void SkipOperand() {
    if (Peek8() != 30) {
      DictInteger();
      return;
    }
    Skip(1);
    while (cursor < size) {
      const uint8_t v = Get8();
      if ((v & 0xF) == 0xF || (v >> 4) == 0xF) break;
    }
  }
  // Operators written as 12 x are keyed as 0x100|x. Returns the operands before the first matching
  // operator, or an empty buffer when none matches or a read failed.
  Buffer DictEntry(int key) {
    Seek(0);
    while (cursor < size && !*failed) {
      const int32_t start = cursor;
      while (Peek8() >= 28 && !*failed) SkipOperand();
      const int32_t end = cursor;
      int op = Get8();
      if (op == 12) op = Get8() | 0x100;
      if (op == key) return Range(start, end - start);
    }
    return Range(0, 0);
  }
  // Slots beyond the operands found keep the caller's defaults; that is how charstringType stays 2
  // and absent offsets stay 0.
  void DictIntegers(int key, int count, uint32_t* out) {
    Buffer operands = DictEntry(key);
    for (int i = 0; i < count && operands.cursor < operands.size; ++i) out[i] = operands.DictInteger();
  }

 private:
  std::span<const uint8_t> table;
  bool* failed;
  int64_t base;
  int32_t cursor = 0;
  int32_t size;
};

// Private (18) gives the private DICT's size and then its offset; Subrs (19) inside it is relative
// to that offset. Example: Private 50 1000 and Subrs 50 read the INDEX at 1050. A zero size,
// offset or Subrs means no local subroutines. cff is a copy, so the caller's cursor does not move.
Buffer LocalSubrs(Buffer cff, Buffer fontDict) {
  uint32_t subrsOffset = 0, privateDict[2] = {0, 0};
  fontDict.DictIntegers(18, 2, privateDict);
  if (!privateDict[1] || !privateDict[0]) return cff.Range(0, 0);
  Buffer dict = cff.Range(Wrap(privateDict[1]), Wrap(privateDict[0]));
  dict.DictIntegers(19, 1, &subrsOffset);
  if (!subrsOffset) return cff.Range(0, 0);
  cff.Seek(Wrap(privateDict[1] + subrsOffset));
  return cff.Index();
}

// Empty ranges pass wherever their base is. Others must lie wholly within the table, because
// buffers cut from the 512 MiB opening buffer can reach past it.
bool InsideTable(const Buffer& b, size_t tableSize) {
  return b.Size() == 0 || (b.Base() >= 0 && b.Base() + b.Size() <= static_cast<int64_t>(tableSize));
}

CffRange ToRange(const Buffer& b) {
  return {static_cast<int32_t>(b.Size() ? b.Base() : 0), b.Size()};
}

// The charstring interpreter's control flow, with its operand stack, subroutine calls and hint
// masks as stb_truetype runs them, counting steps and outline points instead of drawing.
class CharstringWalk {
 public:
  // layout and failed are held by reference and must outlive the walk. Every Buffer the walk makes
  // reports into failed.
  CharstringWalk(std::span<const uint8_t> table, const CffLayout& layout, bool& failed)
      : table(table), layout(layout), failed(failed) {}

  // False when the walk would take too many steps or points, or stb_truetype would fail an assertion.
  bool Run(int glyph) {
    // Local subroutines start as the top DICT's. For CID-keyed fonts they are replaced, on the
    // glyph's first local call, by those of its font DICT.
    Buffer subrs = Make(layout.localSubrs);
    Buffer b = Make(layout.charstrings).IndexEntry(glyph);
    while (!b.AtEnd()) {
      if (failed || ++steps > kMaxCharstringSteps || vertices > kMaxCharstringVertices) return false;
      // Most operators empty the operand stack. Number pushes, calls and returns keep it, so
      // operands flow into and out of subroutines.
      bool clear = true;
      const int b0 = b.Get8();
      switch (b0) {
        // At the first hintmask or cntrmask, operands still on the stack count as further stems,
        // two values each. The mask then skips one bit per stem, rounded up to whole bytes: 5
        // stems skip 1 byte.
        case 0x13:
        case 0x14:
          if (inHeader) maskBits += sp / 2;
          inHeader = false;
          b.Skip((maskBits + 7) / 8);
          break;
        // Each stem-hint operator adds one stem per two operands.
        case 0x01:
        case 0x03:
        case 0x12:
        case 0x17:
          maskBits += sp / 2;
          break;
        case 0x15:
        case 0x04:
        case 0x16:
          inHeader = false;
          // rmoveto needs 2 operands, hmoveto and vmoveto 1. With fewer, the program ends and the
          // glyph counts as drawable unless a read failed.
          if (sp < (b0 == 0x15 ? 2 : 1)) return !failed;
          vertices += 2;
          break;
        case 0x05:
        case 0x07:
        case 0x06:
        case 0x1F:
        case 0x1E:
        case 0x08:
        case 0x18:
        case 0x19:
        case 0x1A:
        case 0x1B:
          // Too few operands ends the program the same way; otherwise the count grows by sp + 1.
          if (sp < MinimumOperands(b0)) return !failed;
          vertices += sp + 1;
          break;
        case 0x0A:
          // The first local call of a glyph in a font with FDSelect picks the subroutines through
          // it. A glyph that maps to no font DICT fails the walk.
          if (!hasSubrs) {
            if (layout.fdSelect.size && !GlyphSubrs(glyph, subrs)) return false;
            hasSubrs = true;
          }
          [[fallthrough]];
        case 0x1D: {
          if (sp < 1) return !failed;
          const int n = ToInt(stack[--sp]);
          if (callers.size() >= 10) return !failed;
          // The saved buffer's cursor sits after the call operator, so a return resumes there. An
          // empty stack, more than 10 nested calls or a missing subroutine end the program.
          callers.push_back(b);
          b = Subroutine(b0 == 0x0A ? subrs : Make(layout.globalSubrs), n);
          if (b.Size() == 0) return !failed;
          clear = false;
          break;
        }
        case 0x0B:
          if (callers.empty()) return !failed;
          b = callers.back();
          callers.pop_back();
          clear = false;
          break;
        case 0x0E:
          return !failed;
        // Only the two-byte operators 34 to 37 continue, needing 7, 13, 9 and 11 operands; every
        // other escape ends the program.
        case 0x0C: {
          const int b1 = b.Get8();
          if (b1 < 0x22 || b1 > 0x25) return !failed;
          if (sp < (b1 == 0x22 ? 7 : b1 == 0x23 ? 13 : b1 == 0x24 ? 9 : 11)) return !failed;
          vertices += 2;
          break;
        }
        default:
          // Other bytes below 32, except 28, end the program. 255 pushes a 16.16 fixed value:
          // bytes 00 01 80 00 give 1.5. The rest are reread from their first byte as integers cut
          // to 16 bits. A 49th operand ends the program.
          if (b0 != 255 && b0 != 28 && b0 < 32) return !failed;
          float f;
          if (b0 == 255) {
            f = static_cast<float>(Wrap(b.Get(4))) / 0x10000;
          } else {
            b.Skip(-1);
            f = static_cast<float>(static_cast<int16_t>(b.DictInteger()));
          }
          if (sp >= 48) return !failed;
          stack[sp++] = f;
          clear = false;
          break;
      }
      if (clear) sp = 0;
    }
    return !failed;
  }

 private:
  // The fewest operands Run accepts for each line or curve operator: rlineto 2, hlineto and
  // vlineto 1, rrcurveto 6, rcurveline and rlinecurve 8, the other curves 4.
  static int MinimumOperands(int op) {
    switch (op) {
      case 0x05:
        return 2;
      case 0x07:
      case 0x06:
        return 1;
      case 0x08:
        return 6;
      case 0x18:
      case 0x19:
        return 8;
      default:
        return 4;
    }
  }

  // stb_truetype converts with a plain cast; x86 gives the lowest int for what does not fit.
  static int ToInt(float f) {
    // NaN and out-of-range values such as 3e9 become INT_MIN. Even after biasing that stays
    // negative, so it names no subroutine.
    if (!(f > -2147483648.0f && f < 2147483648.0f)) return std::numeric_limits<int>::min();
    return static_cast<int>(f);
  }

  Buffer Make(const CffRange& r) const { return Buffer(table, failed, r.start, r.size); }

  Buffer Subroutine(Buffer index, int n) const {
    const int count = index.IndexCount();
    // The bias depends on the subroutine count. Example: with 3 subroutines, operand -107 picks
    // entry 0 and -104 picks entry 3, which does not exist and yields an empty buffer.
    const int bias = count >= 33900 ? 32768 : count >= 1240 ? 1131 : 107;
    const int64_t i = int64_t{n} + bias;
    if (i < 0 || i >= count) return Buffer(table, failed, 0, 0);
    return index.IndexEntry(i);
  }

  // The local subroutines of a CID-keyed font's glyph, through its FDSelect entry.
  bool GlyphSubrs(int glyph, Buffer& subrs) const {
    Buffer select = Make(layout.fdSelect);
    select.Seek(0);
    const int format = select.Get8();
    int selector = -1;
    // Format 0 stores one selector byte per glyph after the format byte.
    if (format == 0) {
      select.Skip(glyph);
      selector = select.Get8();
    } else if (format == 3) {
      const int ranges = static_cast<int>(select.Get(2));
      int start = static_cast<int>(select.Get(2));
      for (int i = 0; i < ranges && !failed; ++i) {
        const int v = select.Get8();
        const int end = static_cast<int>(select.Get(2));
        if (glyph >= start && glyph < end) {
          selector = v;
          break;
        }
        start = end;
      }
    }
    if (selector < 0) return false;  // stb_truetype would look up font dictionary -1
    // Private offsets in a font DICT count from the table start, so LocalSubrs gets a buffer over
    // the whole table.
    subrs = LocalSubrs(Make({0, static_cast<int32_t>(table.size())}), Make(layout.fontDicts).IndexEntry(selector));
    return !failed;
  }

  std::span<const uint8_t> table;
  const CffLayout& layout;
  bool& failed;
  int steps = 0;
  int64_t vertices = 0;
  // Holds until the first hintmask or move operator; only while it holds do pending operands count
  // as stems.
  bool inHeader = true;
  // Set once the local subroutines are chosen, so FDSelect is read at most once per walk.
  bool hasSubrs = false;
  // Stems declared so far, which is the mask width in bits.
  int maskBits = 0;
  // Operand count; stack holds at most 48 values.
  int sp = 0;
  std::array<float, 48> stack{};
  std::vector<Buffer> callers;  // at most 10 deep, as stb_truetype allows
};

}  // namespace

std::optional<CffLayout> checkCffOpening(std::span<const uint8_t> table) {
  bool failed = false;
  // The buffer is 512 MiB long rather than the table's length. Reads past the table therefore fail
  // through the flag instead of ending quietly at the buffer end.
  Buffer b(table, failed, 0, kOpeningBufferSize);
  b.Skip(2);
  // Skips the version bytes and jumps to the offset given by the header-size byte, where the name
  // INDEX begins.
  b.Seek(b.Get8());
  b.Index();  // names
  // Each INDEX starts where the previous one ends, so these calls must stay in this order.
  Buffer topDict = b.Index().IndexEntry(0);
  b.Index();  // strings
  const Buffer globalSubrs = b.Index();
  uint32_t charstrings = 0, charstringType = 2, fdArray = 0, fdSelect = 0;
  topDict.DictIntegers(17, 1, &charstrings);
  topDict.DictIntegers(0x100 | 6, 1, &charstringType);
  topDict.DictIntegers(0x100 | 36, 1, &fdArray);
  topDict.DictIntegers(0x100 | 37, 1, &fdSelect);
  const Buffer localSubrs = LocalSubrs(b, topDict);
  // Only Type 2 charstrings with a CharStrings offset go on.
  if (failed || charstringType != 2 || charstrings == 0) return std::nullopt;
  Buffer fontDicts = b.Range(0, 0), select = b.Range(0, 0);
  if (fdArray) {
    // A CID-keyed font needs an FDSelect offset within the table. Its range runs to the table's
    // end: a 1000-byte table and offset 900 give 100 bytes.
    if (!fdSelect || fdSelect > table.size()) return std::nullopt;
    b.Seek(Wrap(fdArray));
    fontDicts = b.Index();
    select = Buffer(table, failed, fdSelect, static_cast<int32_t>(table.size() - fdSelect));
  }
  b.Seek(Wrap(charstrings));
  Buffer charstringIndex = b.Index();
  const Buffer* kept[] = {&globalSubrs, &localSubrs, &fontDicts, &charstringIndex};
  for (const Buffer* range : kept)
    if (!InsideTable(*range, table.size())) return std::nullopt;
  CffLayout layout;
  layout.charstrings = ToRange(charstringIndex);
  layout.globalSubrs = ToRange(globalSubrs);
  layout.localSubrs = ToRange(localSubrs);
  layout.fontDicts = ToRange(fontDicts);
  layout.fdSelect = ToRange(select);
  layout.charstringCount = charstringIndex.Size() ? charstringIndex.IndexCount() : 0;
  // IndexCount may have set the flag after the earlier check.
  if (failed) return std::nullopt;
  return layout;
}

bool cffGlyphIsDrawable(std::span<const uint8_t> table, const CffLayout& layout, int glyph) {
  bool failed = false;
  // A fresh flag per call keeps one glyph's failure from affecting another.
  return CharstringWalk(table, layout, failed).Run(glyph);
}

}  // namespace text
