#pragma once
// Fuzz entry point for the logo decoder, which reads whatever file lies in a brand folder or is
// named by the Logo parameter. Returns false when an invariant of a decoded picture is broken;
// crashes, hangs and sanitizer reports are found by the tools around it.
#include <cstddef>
#include <cstdint>

namespace logofuzz {

bool FuzzDecodeLogo(const uint8_t* data, size_t size);

}  // namespace logofuzz
