#pragma once
// SHA-256 of a byte range, as lower-case hex; for checking embedded assets against their pins.
#include <cstddef>
#include <string>

namespace zoltest {

std::string Sha256Hex(const unsigned char* data, size_t size);

}  // namespace zoltest
