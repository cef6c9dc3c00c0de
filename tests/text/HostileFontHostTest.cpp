// A host's view of a font folder full of hostile files: the option labels the plug-in offers are
// clean, and rendering a frame with each offered font ends well. zolfx takes the folder as the
// user's font folder (HOME/.fonts).
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "FontFixtures.h"

namespace {

std::string RunCommand(const std::string& command, int& status) {
  std::string output;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), &pclose);
  std::array<char, 4096> buffer;
  while (size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe.get())) output.append(buffer.data(), n);
  status = pclose(pipe.release());
  return output;
}

TEST(HostileFontHost, EveryOfferedFontRendersAndNamesAreClean) {
  texttest::TempFolder home;
  for (const auto& f : texttest::HostileFontFiles()) home.Write(".fonts/" + f.file, f.bytes);
  home.Write(".fonts/evil.ttf", texttest::FaceNamed(u"Evil\n\tName\x1b[31m", u"Bold\r"));
  const std::string env = "HOME=" + home.Str() + " ";
  int status = 0;
  const std::string info = RunCommand(env + ZOL_ZOLFX_PATH + " info 2>&1", status);
  ASSERT_EQ(status, 0) << info;
  EXPECT_NE(info.find("=\"Evil Name [31m Bold\""), std::string::npos);
  EXPECT_EQ(info.find('\x1b'), std::string::npos);

  std::vector<std::string> offered;
  for (const auto& f : texttest::HostileFontFiles())
    if (f.listed) offered.push_back(f.name);
  offered.push_back("Evil Name [31m Bold");
  for (const std::string& font : offered) {
    SCOPED_TRACE(font);
    EXPECT_NE(info.find("=\"" + font + "\""), std::string::npos);
    const std::string out = testing::TempDir() + "zol_hostile_font.png";
    const std::string render = env + ZOL_ZOLFX_PATH + " render --in " + ZOL_SOURCE_DIR +
                               "/samples/astronaut.jpg --out " + out + " --size 160x120 --set Style=Surveillance" +
                               " --set Label_Mode=Names --set Names=AAAA --set 'Font=" + font + "' 2>&1";
    const std::string log = RunCommand(render, status);
    EXPECT_EQ(status, 0) << log;
  }
}

}  // namespace
