#pragma once
// Path text as the system's file functions take it.
#include <string>

namespace platform {

#ifdef _WIN32
using NativePath = std::wstring;
#else
using NativePath = std::string;
#endif

// A UTF-8 path in the form the system's file functions take. Windows wants UTF-16 and falls back to
// the ANSI code page for text that is not valid UTF-8; elsewhere the bytes stay as they are.
NativePath toWidePath(const std::string& utf8);

// The character that separates folders in a path.
char PathSeparator();

}  // namespace platform
