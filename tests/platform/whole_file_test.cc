// Whole-file reads and replaces through the file system: a replace is all or nothing and leaves
// no temporary file behind, whether it succeeds or fails; a read gives every byte, however long
// the file, and tells a missing file from an unreadable one.
#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/faulty_file_system.h"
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

TEST_F(WholeFileTest, ADiskThatFailsLeavesTheOldFileAndNoTemporaryOne) {
  using testing::FaultKind;
  const testing::Fault faults[] = {
      {FaultKind::kWrite, 1, ENOSPC},  // half the new bytes reach the temporary file
      {FaultKind::kWrite, 1, EIO},
      {FaultKind::kRename, 1, EIO},
  };
  const std::string path = dir_.File("Borvel.Ini");
  WriteWholeFile(fs_, path, "[Instalacion]\r\nTipo_PC=1\r\n");
  for (const testing::Fault& fault : faults) {
    SCOPED_TRACE(testing::FaultKindName(fault.kind));
    testing::FaultyFileSystem faulty(fs_);
    faulty.Arm(fault);
    try {
      WriteWholeFile(faulty, path, "[Instalacion]\r\nTipo_PC=0 servidor\r\n");
      ADD_FAILURE() << "the failed replace reported success";
    } catch (const PlatformError& error) {
      EXPECT_EQ(error.error_number(), fault.error_number);
    }
    EXPECT_EQ(faulty.faults_injected(), 1);
    EXPECT_EQ(ReadWholeFile(fs_, path), "[Instalacion]\r\nTipo_PC=1\r\n");
    EXPECT_EQ(Names(fs_, dir_.path()), std::vector<std::string>{"Borvel.Ini"});
  }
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
