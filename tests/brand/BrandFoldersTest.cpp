// The brand folder list, the documents folder as the desktop names it, file stamps, and the
// cleaning of a typed or dropped logo path.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>

#include "BrandFolders.h"
#include "FontFixtures.h"
#include "LogoPath.h"
#include "Paths.h"
#include "UserFolders.h"

namespace {

using texttest::ScopedEnv;
using texttest::TempFolder;
using Environment = std::map<std::string, std::string>;

// The map is captured by copy, so the reader outlives its argument; an absent name gives nullopt,
// and a present one gives its value even when that value is empty.
platform::EnvironmentReader Reader(const Environment& env) {
  return [env](const char* name) -> std::optional<std::string> {
    auto it = env.find(name);
    if (it == env.end()) return std::nullopt;
    return it->second;
  };
}

TEST(BrandFolders, DocumentsThenCloudProfileAndPublicWhenSet) {
  struct Case {
    const char* what;
    std::string documents;
    Environment env;
    std::vector<std::string> folders;
  };
  // The order is documents folder, then OneDrive, USERPROFILE and PUBLIC, each followed by
  // "Documents/ZolFX/"; "all four" keeps the duplicate that arises when USERPROFILE's Documents
  // equals the documents folder.
  const Case cases[] = {
      {"all four",
       "/home/ada/Documents",
       {{"OneDrive", "/cloud/ada"}, {"USERPROFILE", "/home/ada"}, {"PUBLIC", "/home/public"}},
       {"/home/ada/Documents/ZolFX/", "/cloud/ada/Documents/ZolFX/", "/home/ada/Documents/ZolFX/",
        "/home/public/Documents/ZolFX/"}},
      {"OneDrive unset",
       "/d",
       {{"USERPROFILE", "/p"}, {"PUBLIC", "/q"}},
       {"/d/ZolFX/", "/p/Documents/ZolFX/", "/q/Documents/ZolFX/"}},
      {"documents only", "/home/ada/Documents", {}, {"/home/ada/Documents/ZolFX/"}},
      {"no documents", "", {{"PUBLIC", "/q"}}, {"/q/Documents/ZolFX/"}},
      {"nothing", "", {}, {}},
      {"trailing separator kept as built", "/d/", {}, {"/d//ZolFX/"}},
      {"empty values count as unset", "/d", {{"OneDrive", ""}, {"USERPROFILE", ""}, {"PUBLIC", ""}}, {"/d/ZolFX/"}},
  };
  // The case name is streamed so that a failure says which row broke.
  for (const Case& c : cases) EXPECT_EQ(platform::buildBrandFolders(c.documents, Reader(c.env)), c.folders) << c.what;
}

TEST(DocumentsFolder, FollowsTheDesktopsUserDirsFile) {
  TempFolder home;
  const std::string h = home.Str();
  struct Case {
    const char* what;
    std::optional<std::string> file;  // content of user-dirs.dirs
    std::string expected;
  };
  const Case cases[] = {
      {"no file", std::nullopt, h + "/Documents"},
      {"below home", "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n", h + "/Dokumente"},
      {"absolute, trailing slash dropped", "XDG_DOCUMENTS_DIR=\"/srv/docs/\"\n", "/srv/docs"},
      {"escapes and blanks", "# comment\n  XDG_DOCUMENTS_DIR = \"$HOME/My \\\"Docs\\\"\"\n", h + "/My \"Docs\""},
      {"home itself", "XDG_DOCUMENTS_DIR=\"$HOME\"\n", h},
      {"last line wins", "XDG_DOCUMENTS_DIR=\"$HOME/a\"\nXDG_DOCUMENTS_DIR=\"$HOME/b\"", h + "/b"},
      {"relative value ignored", "XDG_DOCUMENTS_DIR=\"docs\"\n", h + "/Documents"},
      {"unquoted value ignored", "XDG_DOCUMENTS_DIR=$HOME/x\n", h + "/Documents"},
      {"shell syntax is not run", "XDG_DOCUMENTS_DIR=\"$(touch " + h + "/ran)\"\n", h + "/Documents"},
  };
  ScopedEnv homeEnv("HOME", h.c_str());
  // With XDG_CONFIG_HOME unset, the file is read from $HOME/.config.
  ScopedEnv config("XDG_CONFIG_HOME", nullptr);
  for (const Case& c : cases) {
    // The file is removed before each case so that an earlier case's contents cannot leak into the
    // "no file" row.
    std::filesystem::remove(home.Path() / ".config" / "user-dirs.dirs");
    if (c.file) home.Write(".config/user-dirs.dirs", texttest::Bytes(c.file->begin(), c.file->end()));
    EXPECT_EQ(platform::DocumentsFolder(), c.expected) << c.what;
  }
  // The "$(touch ...)" row must leave no "ran" file, which shows the value never reaches a shell.
  EXPECT_FALSE(std::filesystem::exists(home.Path() / "ran"));
}

TEST(DocumentsFolder, ReadsXdgConfigHomeOnlyWhenAbsolute) {
  TempFolder home, config;
  const std::string text = "XDG_DOCUMENTS_DIR=\"$HOME/Elsewhere\"\n";
  config.Write("user-dirs.dirs", texttest::Bytes(text.begin(), text.end()));
  ScopedEnv homeEnv("HOME", home.Str().c_str());
  {
    ScopedEnv env("XDG_CONFIG_HOME", config.Str().c_str());
    // An absolute XDG_CONFIG_HOME takes precedence over $HOME/.config.
    EXPECT_EQ(platform::DocumentsFolder(), home.Str() + "/Elsewhere");
  }
  {
    ScopedEnv env("XDG_CONFIG_HOME", "relative/config");
    // A relative value is ignored, and since $HOME/.config holds no file the default Documents is
    // used.
    EXPECT_EQ(platform::DocumentsFolder(), home.Str() + "/Documents");
  }
}

TEST(FileStamp, ModificationTimeAndSizeOrZero) {
  TempFolder folder;
  const std::string path = folder.Write("logo.png", texttest::Bytes(10, 7));
  struct stat info {};
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  // A 10-byte file with mtime T gives T*1000003 + 11; the +1 keeps an empty file with mtime 0 at
  // 1, apart from the 0 that a missing file gives.
  EXPECT_EQ(platform::fileStamp(path), int64_t(info.st_mtime) * 1000003 + 10 + 1);
  EXPECT_EQ(platform::fileStamp(folder.Str() + "/missing.png"), 0);
  EXPECT_EQ(platform::fileStamp(""), 0);
  // On this platform toWidePath returns the same bytes, even when they are not UTF-8.
  EXPECT_EQ(platform::toWidePath("/a/caf\xe9.png"), "/a/caf\xe9.png");  // bytes pass unchanged
}

TEST(CleanLogoPath, StripsQuotesBlanksLineBreaksAndAFileScheme) {
  struct Case {
    std::string typed, cleaned;
  };
  const Case cases[] = {
      {"\"D:\\logos\\a.png\"\r\n", "D:\\logos\\a.png"},
      {"  '/home/ada/logo.png' \n", "/home/ada/logo.png"},
      {"file://D:/a.png", "D:/a.png"},
      {"file:///D:/x.png", "/D:/x.png"},
      {"\"file:///home/a%20b.png\"", "/home/a%20b.png"},  // no percent decoding
      {"\n/x.png", "\n/x.png"},                           // a leading line break stays
      {"\" \"", ""},
      {"", ""},
      {"/plain.png", "/plain.png"},
  };
  for (const Case& c : cases) EXPECT_EQ(brand::cleanLogoPath(c.typed), c.cleaned) << c.typed;
}

}  // namespace
