// BrandLogo with fixture brand folders and an injected clock: which file is chosen, when it is
// looked at again, what the texture holds, and every way a file can fail to be a logo.
#include <sys/stat.h>

#include <chrono>
#include <filesystem>

#include "BrandLogo.h"
#include "FontFixtures.h"
#include "GLTest.h"
#include "LogoFiles.h"

namespace {

using brandtest::Bytes;
using texttest::TempFolder;

const uint8_t kRed[4] = {255, 0, 0, 255};
const uint8_t kBlue[4] = {0, 0, 255, 255};

class BrandLogoTest : public zoltest::GLTest {
 protected:
  void TearDown() override { logo.release(); }

  // Brand folders in probing order: documents, then public.
  std::string Documents() const { return documents.Str() + "/"; }
  std::string Public() const { return publicFolder.Str() + "/"; }
  brand::BrandLogo::FolderList Folders() const {
    return [this] { return std::vector<std::string>{Documents(), Public()}; };
  }

  void Put(const std::string& path, int w, int h, const uint8_t colour[4]) const {
    brandtest::WriteFile(path, brandtest::EncodePng(brandtest::TwoTone(w, h, colour, colour)));
  }

  void Update(const std::string& param, double now) { logo.updateLogo(param, now, Folders()); }

  // Size of the texture's level 0 and its first texel.
  struct Level0 {
    int width, height;
    std::array<int, 4> texel;
  };
  Level0 Read() const {
    Level0 l{};
    glBindTexture(GL_TEXTURE_2D, logo.texture());
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &l.width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &l.height);
    std::vector<uint8_t> px(size_t(l.width) * l.height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    l.texel = {px[0], px[1], px[2], px[3]};
    return l;
  }

  void ExpectNoLogo(const char* what) {
    EXPECT_FALSE(logo.loaded()) << what;
    EXPECT_NE(logo.texture(), 0u) << what;
    const Level0 l = Read();
    EXPECT_EQ(l.width, 1) << what;
    EXPECT_EQ(l.height, 1) << what;
    EXPECT_EQ(l.texel, (std::array<int, 4>{0, 0, 0, 0})) << what;
    EXPECT_EQ(logo.aspect(), 1.0f) << what;
    EXPECT_EQ(logo.height(), 1) << what;
  }

  TempFolder documents, publicFolder;
  brand::BrandLogo logo;
};

TEST_F(BrandLogoTest, SearchTakesTheFirstNameInTheFirstFolderThatHasOne) {
  Put(Public() + "Logo.png", 8, 4, kBlue);
  Update("", 10.0);
  EXPECT_EQ(logo.path(), Public() + "Logo.png");
  EXPECT_TRUE(logo.loaded());

  Put(Documents() + "logo.jpg", 4, 4, kRed);  // a PNG under a .jpg name: the decoder goes by content
  Put(Documents() + "logo.png", 6, 3, kRed);
  Update("", 12.5);
  EXPECT_EQ(logo.path(), Documents() + "logo.png");  // documents before public, .png before .jpg
  EXPECT_FLOAT_EQ(logo.aspect(), 2.0f);

  // A GIF is never searched for, but loads when the parameter names it.
  std::filesystem::remove(Documents() + "logo.png");
  std::filesystem::remove(Documents() + "logo.jpg");
  std::filesystem::remove(Public() + "Logo.png");
  brandtest::WriteFile(Documents() + "logo.gif", brandtest::RedPixelGif());
  Update("", 15.0);
  ExpectNoLogo("gif in a folder");
  Update(Documents() + "logo.gif", 15.1);  // a new parameter text is looked at at once
  EXPECT_TRUE(logo.loaded());
  EXPECT_EQ(Read().texel, (std::array<int, 4>{255, 0, 0, 255}));
  Update("", 15.2);  // and clearing it falls back to the search at once
  ExpectNoLogo("parameter cleared");
}

TEST_F(BrandLogoTest, ChangesShowAfterTheTwoSecondLookAndADeletedFileTakesTheLogoAway) {
  const std::string path = Documents() + "logo.png";
  Put(path, 8, 4, kRed);
  Update("", 100.0);
  ASSERT_TRUE(logo.loaded());
  EXPECT_EQ(Read().width, 8);

  Put(path, 4, 8, kBlue);  // saved again a few seconds later
  std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) + std::chrono::seconds(5));
  Update("", 101.9);
  EXPECT_EQ(Read().width, 8);  // not looked at before two seconds have passed
  Update("", 102.1);
  const Level0 l = Read();
  EXPECT_EQ(l.width, 4);
  EXPECT_EQ(l.height, 8);
  EXPECT_EQ(l.texel, (std::array<int, 4>{0, 0, 255, 255}));
  EXPECT_FLOAT_EQ(logo.aspect(), 0.5f);
  EXPECT_EQ(logo.height(), 8);

  std::filesystem::remove(path);
  Update("", 103.0);
  EXPECT_TRUE(logo.loaded());
  Update("", 104.2);
  ExpectNoLogo("deleted");
}

TEST_F(BrandLogoTest, TextureIsPremultipliedMipmappedAndReducedToTheSideLimit) {
  zolfx::Image img = brandtest::TwoTone(4096, 1024, kRed, kRed);
  img.Pixel(0, 0)[3] = 0;  // transparent red counts as transparent black
  brandtest::WriteFile(Documents() + "logo.png", brandtest::EncodePng(img));
  Update("", 1.0);
  ASSERT_TRUE(logo.loaded());
  EXPECT_FLOAT_EQ(logo.aspect(), 4.0f);
  EXPECT_EQ(logo.height(), 512);
  const Level0 l = Read();
  EXPECT_EQ(l.width, 2048);
  EXPECT_EQ(l.height, 512);
  EXPECT_EQ(l.texel, (std::array<int, 4>{191, 0, 0, 191}));  // three of four texels of the box are opaque red
  GLint minFilter = 0, levels1 = 0;
  glBindTexture(GL_TEXTURE_2D, logo.texture());
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 11, GL_TEXTURE_WIDTH, &levels1);
  glBindTexture(GL_TEXTURE_2D, 0);
  EXPECT_EQ(minFilter, GL_LINEAR_MIPMAP_LINEAR);
  EXPECT_EQ(levels1, 1);  // the chain goes down to 1 x 1
}

TEST_F(BrandLogoTest, HostileFilesLeaveNoLogo) {
  const std::string path = Documents() + "logo.png";
  const Bytes good = brandtest::EncodePng(brandtest::TwoTone(32, 32, kRed, kRed));
  struct Case {
    const char* what;
    std::function<void()> make;
  };
  const Case cases[] = {
      {"zero bytes", [&] { brandtest::WriteFile(path, {}); }},
      {"truncated", [&] { brandtest::WriteFile(path, Bytes(good.begin(), good.begin() + 60)); }},
      {"not a picture", [&] { brandtest::WriteFile(path, Bytes(5000, 'x')); }},
      {"header claiming 60000 x 60000", [&] { brandtest::WriteFile(path, brandtest::PngHeaderOnly(60000, 60000)); }},
      {"64 MiB, one byte over the limit",
       [&] {
         brandtest::WriteFile(path, good);
         std::filesystem::resize_file(path, size_t(64) << 20);  // sparse: nothing is written
       }},
      {"a directory", [&] { std::filesystem::create_directory(path); }},
      {"a pipe nobody writes to", [&] { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }},
      {"unreadable",
       [&] {
         brandtest::WriteFile(path, good);
         std::filesystem::permissions(path, std::filesystem::perms::none);
       }},
  };
  double now = 0.0;
  for (const Case& c : cases) {
    std::filesystem::remove(path);
    c.make();
    if (std::string(c.what) == "unreadable" && access(path.c_str(), R_OK) == 0) continue;  // running as root
    logo.release();
    Update("", now += 10.0);
    ExpectNoLogo(c.what);
    Update(path, now += 10.0);  // the same file named by the parameter
    ExpectNoLogo(c.what);
  }
}

TEST_F(BrandLogoTest, ReleaseForgetsTheFileSoTheNextUpdateLoadsIt) {
  Put(Documents() + "logo.png", 8, 8, kRed);
  Update("", 50.0);
  ASSERT_TRUE(logo.loaded());
  logo.release();
  EXPECT_EQ(logo.texture(), 0u);
  EXPECT_FALSE(logo.loaded());
  EXPECT_EQ(logo.path(), "");
  Update("", 50.1);  // well within the two seconds
  EXPECT_TRUE(logo.loaded());
}

TEST_F(BrandLogoTest, PathsInAnyByteEncodingOpen) {
  const std::string latin1 = Documents() + "caf\xe9.png";  // ISO 8859-1, not valid UTF-8
  Put(latin1, 8, 8, kBlue);
  Update(latin1, 1.0);
  EXPECT_TRUE(logo.loaded());
}

}  // namespace
