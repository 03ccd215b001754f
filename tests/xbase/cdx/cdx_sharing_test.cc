// Several processes write one index at once through the index locks while another scans it:
// no key is lost, the scan never sees keys out of order, and a process that decoded pages
// before another one changed the file reads the change after taking the lock again.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <set>

#include <gtest/gtest.h>

#include "common/child_process.h"

#include "common/temp_dir.h"
#include "platform/file_system.h"
#include "xbase/cdx/cdx_index.h"
#include "xbase/cdx/cdx_verifier.h"

namespace morvento::xbase {
namespace {

// Every key is padded to this length, and the scanning child treats a key of any other length as
// torn.
constexpr std::uint16_t kKeyLength = 12;

// Opens the existing file read-write with a slot number per process. The lock test below shows
// that a reader's lock is the single byte at kCdxReadLockBase plus this slot, so the processes
// here each use a different slot.
std::unique_ptr<CdxIndex> OpenShared(const std::string& path, std::uint16_t slot) {
  platform::PosixFileSystem files;
  return CdxIndex::Open(files.Open(path, platform::OpenMode::kReadWrite),
                        CdxIndex::Options{true, slot});
}

// Keys differ for each writer and each n below 1000, because 37 and 1000 share no factor and the
// writer number is appended. For example, writer 1 with n 30 gives 1110 % 1000 = 110, the key
// "W110-1" padded to 12 bytes.
std::string KeyOf(int writer, int n) {
  return EncodeCharacterKey("W" + std::to_string(n * 37 % 1000) + "-" + std::to_string(writer),
                            kKeyLength);
}

class CdxSharingTest : public ::testing::Test {
 protected:
  // Each test starts from a fresh file holding one empty tag, created under the write lock. The
  // index object is dropped when SetUp returns, so every process below opens the file itself.
  void SetUp() override {
    path_ = dir_.File("shared.cdx");
    platform::PosixFileSystem files;
    auto index = CdxIndex::Create(files.Open(path_, platform::OpenMode::kCreateNew), {});
    auto access = index->Lock(CdxLockKind::kWrite);
    index->AddTag({"KEY", "key", "", kKeyLength}, {});
  }
  testing::TempDir dir_;
  std::string path_;
};

TEST_F(CdxSharingTest, ConcurrentWritersLoseNothingAndReadersSeeOrder) {
  constexpr int kWriters = 3;
  constexpr int kKeysEach = 400;
  std::vector<pid_t> writers;
  for (int w = 0; w < kWriters; ++w) {
    writers.push_back(testing::SpawnChild([&, w] {
      auto index = OpenShared(path_, static_cast<std::uint16_t>(100 + w));
      for (int n = 0; n < kKeysEach; ++n) {
        // The write lock is taken for each key, not for the whole batch, so the three writers and
        // the reader interleave. Records w * 400 + n + 1 run from 1 to 1200 without overlap.
        auto access = index->Lock(CdxLockKind::kWrite);
        const std::uint32_t record = static_cast<std::uint32_t>(w * kKeysEach + n + 1);
        if (!index->FindTag("key")->Insert(KeyOf(w, n), record)) return false;
        index->MarkChanged();
      }
      return true;
    }));
  }
  const pid_t reader = testing::SpawnChild([&] {
    auto index = OpenShared(path_, 7);
    for (int scan = 0; scan < 40; ++scan) {
      auto access = index->Lock(CdxLockKind::kRead);
      CdxTree& tree = index->FindTag("KEY")->tree();
      std::string last;
      std::uint32_t last_record = 0;
      for (CdxPosition at = tree.First(); at.valid(); at = tree.Next(at)) {
        const CdxEntry& e = tree.At(at);
        if (e.key.size() != kKeyLength || e.key[0] != 'W') return false;  // torn key
        // last is empty only before the first entry, because every accepted key is 12 bytes long.
        // An equal pair or a pair out of order fails the child.
        if (!last.empty() && CompareEntries(last, last_record, e.key, e.record) >= 0) return false;
        last = e.key;
        last_record = e.record;
      }
    }
    return true;
  });
  for (pid_t pid : writers) EXPECT_TRUE(testing::ChildSucceeded(pid));
  EXPECT_TRUE(testing::ChildSucceeded(reader));

  auto index = OpenShared(path_, 1);
  auto access = index->Lock(CdxLockKind::kRead);
  CdxTag& tag = *index->FindTag("KEY");
  std::set<std::pair<std::string, std::uint32_t>> found;
  for (CdxPosition at = tag.tree().First(); at.valid(); at = tag.tree().Next(at)) {
    found.emplace(tag.tree().At(at).key, tag.tree().At(at).record);
  }
  // A set size of 1200, together with every expected pair being present, means the tag holds
  // exactly the written pairs.
  EXPECT_EQ(found.size(), static_cast<size_t>(kWriters * kKeysEach));
  for (int w = 0; w < kWriters; ++w) {
    for (int n = 0; n < kKeysEach; ++n) {
      ASSERT_TRUE(found.contains({KeyOf(w, n), static_cast<std::uint32_t>(w * kKeysEach + n + 1)}));
    }
  }
  EXPECT_TRUE(VerifyTag(tag, nullptr).empty());
  // Each of the 3 × 400 MarkChanged calls is expected to count once, on top of a base of 2 that
  // the test expects from before the writers ran.
  EXPECT_EQ(index->change_counter(), static_cast<std::uint32_t>(kWriters * kKeysEach + 2));
}

TEST_F(CdxSharingTest, ChangeByAnotherProcessIsSeenAfterTakingTheLock) {
  auto index = OpenShared(path_, 3);
  {
    auto access = index->Lock(CdxLockKind::kRead);
    // Walking the empty tree under the read lock makes this process hold decoded pages before the
    // child writes.
    EXPECT_FALSE(index->FindTag("KEY")->tree().First().valid());  // pages now decoded
  }
  const std::uint64_t generation = index->generation();
  ASSERT_TRUE(testing::ChildSucceeded(testing::SpawnChild([&] {
    auto other = OpenShared(path_, 4);
    auto access = other->Lock(CdxLockKind::kWrite);
    for (std::uint32_t r = 1; r <= 300; ++r) other->FindTag("KEY")->Insert(KeyOf(0, r), r);
    other->MarkChanged();
    return true;
  })));
  auto access = index->Lock(CdxLockKind::kRead);
  // Taking the lock again must raise the generation, and the walk must see all 300 keys rather
  // than the empty tree decoded earlier.
  EXPECT_GT(index->generation(), generation);
  CdxTree& tree = index->FindTag("KEY")->tree();
  int count = 0;
  for (CdxPosition at = tree.First(); at.valid(); at = tree.Next(at)) ++count;
  EXPECT_EQ(count, 300);
}

TEST_F(CdxSharingTest, WriterExcludesReadersAndReadersShareTheIndex) {
  auto index = OpenShared(path_, 9);
  auto read = index->Lock(CdxLockKind::kRead);
  const auto child_can = [&](CdxLockKind kind, std::uint16_t slot) {
    // The child opens the file without the index layer and returns its TryLock result. Success
    // therefore means the lock was granted while this process holds its read lock on slot 9.
    return testing::ChildSucceeded(testing::SpawnChild([&] {
      platform::PosixFileSystem files;
      auto file = files.Open(path_, platform::OpenMode::kReadWrite);
      if (kind == CdxLockKind::kRead)
        return file->TryLock(kCdxReadLockBase + slot, 1, platform::LockMode::kShared);
      return file->TryLock(kCdxWriteLockOffset, kCdxWriteLockLength,
                           platform::LockMode::kExclusive);
    }));
  };
  EXPECT_TRUE(child_can(CdxLockKind::kRead, 9));    // same reader byte: shared
  EXPECT_FALSE(child_can(CdxLockKind::kWrite, 0));  // a reader blocks writers
}

}  // namespace
}  // namespace morvento::xbase
