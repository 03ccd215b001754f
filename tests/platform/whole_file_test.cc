// Whole-file reads and replaces through the file system: a replace is all or nothing and leaves
// no temporary file behind, whether it succeeds or fails; a read gives every byte, however long
// the file, and tells a missing file from an unreadable one.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/temp_dir.h"
#include "platform/file_system.h"
#include "platform/platform_error.h"
#include "platform/whole_file.h"

namespace morvento::platform {
namespace {

std::vector<std::string> Names(FileSystem& fs, const std::string& folder) {
  std::vector<std::string> names;
  for (const DirectoryEntry& entry : fs.ListDirectory(folder)) names.push_back(entry.name);
  std::sort(names.begin(), names.end());
  return names;
}

class WholeFileTest : public ::testing::Test {
 protected:
  NativeFileSystem fs_;
  testing::TempDir dir_;
};

TEST_F(WholeFileTest, ReplaceKeepsEveryByteAndLeavesOnlyTheFile) {
  const std::string path = dir_.File("res1.json");
  WriteWholeFile(fs_, path, "old and longer text");
  const std::string bytes(
      "\x00\xFF\r\n\x1A"
      "end",
      8);
  WriteWholeFile(fs_, path, bytes);
  EXPECT_EQ(ReadWholeFile(fs_, path), bytes);
  EXPECT_EQ(Names(fs_, dir_.path()), std::vector<std::string>{"res1.json"});
}

TEST_F(WholeFileTest, FailedReplaceRemovesItsTemporaryFile) {
  // A folder that holds a file cannot be replaced by a file on any system: the rename fails.
  const std::string path = dir_.File("Paso0.txt");
  fs_.CreateDirectory(path);
  WriteWholeFile(fs_, path + "/inside", "kept");
  EXPECT_THROW(WriteWholeFile(fs_, path, "ok"), PlatformError);
  EXPECT_EQ(Names(fs_, dir_.path()), std::vector<std::string>{"Paso0.txt"});
  EXPECT_EQ(ReadWholeFile(fs_, path + "/inside"), "kept");
}

TEST_F(WholeFileTest, ReadsLongFilesWhole) {
  std::string bytes;
  for (int i = 0; bytes.size() < 3 * 4096 + 17; ++i) bytes += static_cast<char>(i * 7);
  WriteWholeFile(fs_, dir_.File("long.bin"), bytes);
  EXPECT_EQ(ReadWholeFile(fs_, dir_.File("long.bin")), bytes);
  WriteWholeFile(fs_, dir_.File("empty.txt"), "");
  EXPECT_EQ(ReadWholeFile(fs_, dir_.File("empty.txt")), "");
}

TEST_F(WholeFileTest, MissingFileIsNothingAndAnUnreadableOneAnError) {
  EXPECT_EQ(ReadWholeFile(fs_, dir_.File("absent.ini")), std::nullopt);
  EXPECT_EQ(ReadWholeFile(fs_, dir_.File("no-folder/absent.ini")), std::nullopt);
  // A folder exists but holds no bytes to read.
  EXPECT_THROW(ReadWholeFile(fs_, dir_.path()), PlatformError);
}

TEST_F(WholeFileTest, AppendAddsAtTheEndAndCreatesOnlyWhenAsked) {
  const std::string log = dir_.File("Morvento.Log");
  EXPECT_THROW(fs_.Append(log, "lost\r\n", /*create=*/false), PlatformError);
  EXPECT_FALSE(fs_.Exists(log));
  fs_.Append(log, "first\r\n", /*create=*/true);
  fs_.Append(log, "second\r\n", /*create=*/false);
  EXPECT_EQ(ReadWholeFile(fs_, log), "first\r\nsecond\r\n");
}

}  // namespace
}  // namespace morvento::platform
