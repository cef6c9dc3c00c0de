#pragma once
// Folders the desktop keeps for the user.
#include <string>

namespace platform {

// The user's documents folder as the desktop reports it, without a trailing separator; empty when
// the system names none.
std::string DocumentsFolder();

}  // namespace platform
