#pragma once
// Fuzz entry points for the parsers that read untrusted bytes: font name tables, font file headers,
// whole font files and UTF-8 text. Each returns false when an invariant of its parser's result is broken; crashes
// and sanitizer reports are found by the tools around them.
#include <cstddef>
#include <cstdint>

namespace textfuzz {

bool FuzzFaceName(const uint8_t* data, size_t size);
bool FuzzFontFileFaces(const uint8_t* data, size_t size);
bool FuzzDecodeUtf8(const uint8_t* data, size_t size);

// The first byte chooses the parser, the rest is its input; one libFuzzer target drives all three.
bool FuzzTextInput(const uint8_t* data, size_t size);

// A whole font file: the folder scan's reading of it, then the checks and parsing of the font cache
// for each face it may hold, then a line of text drawn with every face that passes. What stb_truetype
// does with a face that passed must stay within the file and within bounded work and memory.
bool FuzzFontFace(const uint8_t* data, size_t size);

}  // namespace textfuzz
