#include "Paths.h"

namespace platform {

// File names here are byte strings: UTF-8 and any other encoding open as given.
NativePath toWidePath(const std::string& utf8) {
  return utf8;
}

char PathSeparator() {
  return '/';
}

}  // namespace platform
