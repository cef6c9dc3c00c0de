/*
 * Holds two UTF-8 readers. The lenient one (LenientLength, used by decodeUtf8 and
 * truncateCodePoints) never rejects a byte and counts code points the same way in both functions.
 * The strict one (DecodeStrict) serves cleanLabelText, which also joins surrogates, folds control
 * characters and collapses spaces before AppendUtf8 writes each code point out.
 */
#include "Utf8.h"

namespace text {
namespace {

uint32_t ByteAt(std::string_view text, size_t i) {
  return static_cast<unsigned char>(text[i]);
}

// Bytes of the lenient sequence starting at i: the lead byte's length where it fits, else shorter.
size_t LenientLength(std::string_view text, size_t i) {
  const uint32_t b = ByteAt(text, i);
  const size_t n = text.size();
  // The checks run longest first, so 0xF0 with only two bytes after it falls to length 3 instead
  // of reading past the end.
  if (b >= 0xF0 && i + 3 < n) return 4;
  if (b >= 0xE0 && i + 2 < n) return 3;
  if (b >= 0xC0 && i + 1 < n) return 2;
  return 1;
}

constexpr uint32_t kReplacement = 0xFFFD;

bool IsContinuation(std::string_view text, size_t i) {
  return i < text.size() && (ByteAt(text, i) & 0xC0) == 0x80;
}

// The code point of a well-formed sequence at i and its length; U+FFFD and the bytes to skip for
// anything else (overlong forms, values past U+10FFFF, truncated sequences). Surrogates are
// returned as they are, for the caller to pair.
uint32_t DecodeStrict(std::string_view text, size_t i, size_t& length) {
  const uint32_t b = ByteAt(text, i);
  length = 1;
  if (b < 0x80) return b;
  // Lead bytes 0x80 to 0xC1 get 0 and are replaced on their own. Bytes 0xF5 and up land on 3 here
  // and are caught by the next check.
  const size_t expected = b >= 0xF0 && b <= 0xF4 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 && b < 0xE0 ? 2 : 0;
  if (expected == 0 || b >= 0xF5) return kReplacement;
  // 0x7F >> expected keeps the lead's payload bits: 5 for a two-byte lead, 4 for three, 3 for
  // four.
  uint32_t cp = b & (0x7F >> expected);
  for (size_t k = 1; k < expected; ++k) {
    if (!IsContinuation(text, i + k)) {
      // Only the bytes before the bad one are consumed, so that byte is decoded afresh as the
      // start of the next sequence.
      length = k;
      return kReplacement;
    }
    cp = (cp << 6) | (ByteAt(text, i + k) & 0x3F);
  }
  length = expected;
  const uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  // Overlong forms fail here; for example E0 80 80 decodes to 0, which is below 0x800.
  if (cp < smallest[expected] || cp > 0x10FFFF) return kReplacement;
  return cp;
}

bool IsHighSurrogate(uint32_t cp) {
  return cp >= 0xD800 && cp <= 0xDBFF;
}
bool IsLowSurrogate(uint32_t cp) {
  return cp >= 0xDC00 && cp <= 0xDFFF;
}
bool IsControl(uint32_t cp) {
  // Besides the C0 and C1 ranges, the line and paragraph separators count as control characters,
  // so they also turn into spaces.
  return cp < 0x20 || (cp >= 0x7F && cp < 0xA0) || cp == 0x2028 || cp == 0x2029;
}

void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

std::vector<uint32_t> decodeUtf8(std::string_view text) {
  std::vector<uint32_t> codePoints;
  codePoints.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const size_t length = LenientLength(text, i);
    const uint32_t b = ByteAt(text, i);
    // Masks by the length chosen, not by the lead byte's own form, so a shortened 0xF0 lead keeps
    // 4 bits. A single byte, including a stray continuation or Latin-1 byte, stays its own value.
    uint32_t cp = length == 4 ? b & 0x07 : length == 3 ? b & 0x0F : length == 2 ? b & 0x1F : b;
    // Following bytes give their low 6 bits whether or not they really are continuation bytes.
    for (size_t k = 1; k < length; ++k) cp = (cp << 6) | (ByteAt(text, i + k) & 0x3F);
    codePoints.push_back(cp);
    i += length;
  }
  return codePoints;
}

std::string_view truncateCodePoints(std::string_view text, size_t maxCodePoints) {
  size_t i = 0;
  // Steps with the same LenientLength as decodeUtf8, so the cut never splits a sequence that
  // decodeUtf8 reads as one code point.
  for (size_t count = 0; i < text.size() && count < maxCodePoints; ++count) i += LenientLength(text, i);
  return text.substr(0, i);
}

std::string cleanLabelText(std::string_view text, size_t maxCodePoints) {
  std::string out;
  size_t count = 0;
  bool pendingSpace = false;
  for (size_t i = 0; i < text.size() && count < maxCodePoints;) {
    size_t length = 0;
    uint32_t cp = DecodeStrict(text, i, length);
    i += length;
    if (IsHighSurrogate(cp)) {
      size_t next = 0;
      // A high surrogate at the very end pairs with 0, which is not a low surrogate, and becomes
      // U+FFFD.
      const uint32_t low = i < text.size() ? DecodeStrict(text, i, next) : 0;
      if (IsLowSurrogate(low)) {
        // ED A0 BD ED B8 80 decodes to U+D83D and U+DE00, which join as 0x10000 + (0x3D << 10) +
        // 0x200 = U+1F600.
        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        i += next;
      } else {
        cp = kReplacement;
      }
    } else if (IsLowSurrogate(cp)) {
      cp = kReplacement;
    }
    if (cp == ' ' || IsControl(cp)) {
      // Leading blanks leave pendingSpace false because out is still empty. Trailing blanks never
      // appear because a space is only written before the next visible character.
      pendingSpace = !out.empty();
      continue;
    }
    // The space is dropped when it would leave no room for the character after it, so the result
    // never exceeds maxCodePoints.
    if (pendingSpace && count + 1 < maxCodePoints) {
      out += ' ';
      ++count;
    }
    pendingSpace = false;
    AppendUtf8(out, cp);
    ++count;
  }
  return out;
}

}  // namespace text
