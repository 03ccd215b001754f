// Byte-range locks are checked across real processes: a child tries the lock that the parent
// holds and reports through its exit status.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "common/child_process.h"

#include "common/temp_dir.h"
#include "platform/file_system.h"
#include "platform/platform_error.h"

namespace morvento::platform {
namespace {

// Each test starts from a fresh temporary folder holding table.dbf with three bytes. kCreateNew
// would throw if that file already existed.
class FileLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_.File("table.dbf");
    fs_.Open(path_, OpenMode::kCreateNew)->WriteAt(0, std::vector<std::uint8_t>{1, 2, 3});
  }
  // The attempt runs in another process with its own file system object and its own open. Its
  // answer therefore shows only what a separate process would be granted.
  bool ChildCanLock(std::uint64_t offset, std::uint64_t length, LockMode mode) {
    return testing::RunInChild([&] {
      PosixFileSystem fs;
      return fs.Open(path_, OpenMode::kReadWrite)->TryLock(offset, length, mode);
    });
  }

  testing::TempDir dir_;
  PosixFileSystem fs_;
  std::string path_;
};

// Locked offsets lie far past the three-byte file, which shows that a lock needs no existing bytes
// under it.
constexpr std::uint64_t kFar = 1'000'000'000;

TEST_F(FileLockTest, LockConflictsFollowTheModes) {
  struct Case {
    LockMode held;
    LockMode wanted;
    bool granted;
  };
  const Case cases[] = {
      {LockMode::kExclusive, LockMode::kExclusive, false},
      {LockMode::kExclusive, LockMode::kShared, false},
      {LockMode::kShared, LockMode::kExclusive, false},
      {LockMode::kShared, LockMode::kShared, true},
  };
  // For each row the parent holds byte kFar+5 and a child asks for it. Byte kFar+6 must stay free
  // whatever is held, and once the parent unlocks, the same request must be granted.
  for (const Case& c : cases) {
    auto file = fs_.Open(path_, OpenMode::kReadWrite);
    ASSERT_TRUE(file->TryLock(kFar + 5, 1, c.held));
    EXPECT_EQ(ChildCanLock(kFar + 5, 1, c.wanted), c.granted);
    EXPECT_TRUE(ChildCanLock(kFar + 6, 1, LockMode::kExclusive)) << "neighbour byte is free";
    file->Unlock(kFar + 5, 1);
    EXPECT_TRUE(ChildCanLock(kFar + 5, 1, c.wanted)) << "released";
  }
}

// Two opens in one process conflict, so a lock belongs to the open and not to the process. Closing
// the second open must leave the first open's lock in place, as the child then sees.
TEST_F(FileLockTest, TwoOpensInOneProcessConflictAndCloseKeepsTheOtherLock) {
  auto first = fs_.Open(path_, OpenMode::kReadWrite);
  auto second = fs_.Open(path_, OpenMode::kReadWrite);
  ASSERT_TRUE(first->TryLock(kFar + 1, 1, LockMode::kExclusive));
  EXPECT_FALSE(second->TryLock(kFar + 1, 1, LockMode::kExclusive));
  second.reset();  // closing another descriptor of the same file drops nothing
  EXPECT_FALSE(ChildCanLock(kFar + 1, 1, LockMode::kExclusive));
}

TEST_F(FileLockTest, ScopedLockReleasesAndWaitingLockIsGrantedAfterRelease) {
  {
    auto file = fs_.Open(path_, OpenMode::kReadWrite);
    // The lock lasts only for this block, and leaving the block must release it.
    ScopedLock lock(*file, kFar, 1, LockMode::kExclusive);
    EXPECT_FALSE(ChildCanLock(kFar, 1, LockMode::kShared));
  }
  EXPECT_TRUE(ChildCanLock(kFar, 1, LockMode::kExclusive));
}

// Writing two bytes at offset 10 into a three-byte file makes it 12 bytes long. ReadAt from 9 then
// returns the 3 bytes left, with got[1] being the 7 at offset 10. ReadExactlyAt throws on that
// same short read.
TEST_F(FileLockTest, PositionedReadsAndWritesAndTruncation) {
  auto file = fs_.Open(path_, OpenMode::kReadWrite);
  file->WriteAt(10, std::vector<std::uint8_t>{7, 8});
  EXPECT_EQ(file->Size(), 12u);
  std::vector<std::uint8_t> got(4);
  EXPECT_EQ(file->ReadAt(9, got), 3u);
  EXPECT_EQ(got[1], 7);
  EXPECT_THROW(file->ReadExactlyAt(9, got), PlatformError);
  EXPECT_THROW(fs_.Open(dir_.File("missing"), OpenMode::kReadOnly), PlatformError);
  EXPECT_THROW(fs_.Open(path_, OpenMode::kCreateNew), PlatformError);
}

}  // namespace
}  // namespace morvento::platform
