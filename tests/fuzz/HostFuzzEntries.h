#pragma once
// Fuzz entry points for what a host hands the plug-in: the parameter API of plugMain with any
// codes, indices, values and texts, and the label names a user types. Each returns false when an
// answer broke the entry point's contract; crashes and sanitizer reports are found around them.
#include <cstddef>
#include <cstdint>

namespace hostfuzz {

// The bytes as a series of host calls on the prototype and on one instance (never the calls that
// need OpenGL: process, instantiate, deinstantiate, resize).
bool FuzzPlugMain(const uint8_t* data, size_t size);

// The bytes as a `Names` text: parsed into names, each of which fits a label row.
bool FuzzLabelNames(const uint8_t* data, size_t size);

}  // namespace hostfuzz
