#include "LogoPath.h"

namespace brand {

std::string cleanLogoPath(std::string text) {
  const auto trailing = [](char c) { return c == '\n' || c == '\r' || c == ' ' || c == '"' || c == '\''; };
  const auto leading = [](char c) { return c == ' ' || c == '"' || c == '\''; };
  while (!text.empty() && trailing(text.back())) text.pop_back();
  size_t start = 0;
  while (start < text.size() && leading(text[start])) ++start;
  text.erase(0, start);
  if (text.rfind("file://", 0) == 0) text.erase(0, 7);
  return text;
}

}  // namespace brand
