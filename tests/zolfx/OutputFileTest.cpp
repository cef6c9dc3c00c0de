// Output files appear under their names only when complete; problems show before any writing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "OutputFile.h"
#include "ScratchFolder.h"

namespace {

namespace fs = std::filesystem;

// Reads the file whole in binary; a file that cannot be opened yields an empty string.
std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Prepare, Write and Commit run in that order. Before Commit the name does not exist, and
// afterwards the folder holds only clip.mp4, so nothing is left beside it.
TEST(OutputFileTest, TheNameAppearsOnlyWhenTheFileIsComplete) {
  zoltest::ScratchFolder dir("output_commit");
  const std::string path = dir.Path("clip.mp4");
  zolfx::OutputFile out;
  std::string error;
  ASSERT_TRUE(out.Prepare(path, error)) << error;
  ASSERT_TRUE(out.Write("frames", 6, error)) << error;
  EXPECT_FALSE(fs::exists(path));
  ASSERT_TRUE(out.Commit(error)) << error;
  EXPECT_EQ(Read(path), "frames");
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"clip.mp4"});
  // Made with the permissions the user's umask gives, like any new file.
  const mode_t mask = umask(0);
  // The umask can only be read by setting it, so it is set to 0 and restored at once. With a mask
  // of 022, the expected mode is 0666 & ~022 = 0644.
  umask(mask);
  EXPECT_EQ(fs::status(path).permissions(), static_cast<fs::perms>(0666 & ~mask));
}

// The OutputFile is destroyed inside the block without Commit. The old contents must survive, and
// no other file may remain.
TEST(OutputFileTest, AnUnfinishedFileLeavesTheOldOneAlone) {
  zoltest::ScratchFolder dir("output_discard");
  const std::string path = dir.Path("tracks.jsonl");
  std::ofstream(path) << "old";
  {
    zolfx::OutputFile out;
    std::string error;
    ASSERT_TRUE(out.Prepare(path, error)) << error;
    ASSERT_TRUE(out.Write("new", 3, error));
  }
  EXPECT_EQ(Read(path), "old");
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"tracks.jsonl"});
}

// The link is followed rather than replaced: it stays a symlink, and its target receives the new
// bytes.
TEST(OutputFileTest, ALinkedFileIsReplacedAndTheLinkKept) {
  zoltest::ScratchFolder dir("output_link");
  std::ofstream(dir.Path("real.png")) << "old";
  fs::create_symlink("real.png", dir.Path("link.png"));
  std::string error;
  ASSERT_TRUE(zolfx::WriteFileSafely(dir.Path("link.png"), "new", 3, error)) << error;
  EXPECT_TRUE(fs::is_symlink(dir.Path("link.png")));
  EXPECT_EQ(Read(dir.Path("real.png")), "new");
}

// Prepare alone must refuse these names, with a message that starts with "cannot write <path>: "
// and gives the reason. A trailing slash on a folder is still recognised as a folder.
TEST(OutputFileTest, NamesThatCannotBeWrittenAreRefusedBeforeWriting) {
  zoltest::ScratchFolder dir("output_refused");
  fs::create_directory(dir.Path("sub"));
  struct Case {
    std::string path, reason;
  };
  std::vector<Case> cases = {
      {dir.Path("missing/o.png"), "folder " + dir.Path("missing") + " does not exist"},
      {dir.Path("sub"), "it is a folder"},
      {dir.Path("sub/"), "it is a folder"},
      {"", "no file name"},
  };
  const std::string readOnly = zoltest::ReadOnlyFolder(dir);
  // An empty string from ReadOnlyFolder skips the read-only case.
  if (!readOnly.empty()) cases.push_back({readOnly + "/o.png", "takes no new files"});
  for (const Case& c : cases) {
    zolfx::OutputFile out;
    std::string error;
    EXPECT_FALSE(out.Prepare(c.path, error)) << c.path;
    EXPECT_EQ(error.rfind("cannot write " + c.path + ": ", 0), 0u) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

// /dev/full can be opened, but writes to it fail with ENOSPC. TMPDIR points at a scratch folder,
// so the test can see that no temporary file is left there after the failure.
TEST(OutputFileTest, DevicesAreWrittenThroughWithEveryWriteChecked) {
  zoltest::ScratchFolder dir("output_device");
  zoltest::ScratchFolder temp("output_device_temp");
  setenv("TMPDIR", temp.Path("").c_str(), 1);
  fs::create_symlink("/dev/full", dir.Path("full.png"));
  std::string error;
  EXPECT_TRUE(zolfx::WriteFileSafely("/dev/null", "data", 4, error)) << error;
  const std::string big(1 << 17, 'x');
  // The write goes through the symlink to the device, and the device's failure must come back as
  // the error.
  EXPECT_FALSE(zolfx::WriteFileSafely(dir.Path("full.png"), big.data(), big.size(), error));
  EXPECT_EQ(error, "cannot write " + dir.Path("full.png") + ": No space left on device");
  EXPECT_TRUE(temp.Names().empty());
  EXPECT_TRUE(fs::is_symlink(dir.Path("full.png")));
  // TMPDIR is cleared so that later tests in the process do not use this scratch folder.
  unsetenv("TMPDIR");
}

}  // namespace
