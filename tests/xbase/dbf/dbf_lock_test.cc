// Sharing between real processes: appends, record locks and what another process sees.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "common/child_process.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include "common/temp_dir.h"
#include "xbase/dbf/dbf_table.h"
#include "xbase/dbf/table_locks.h"

namespace morvento::xbase {
namespace {

class DbfLockTest : public ::testing::Test {
 protected:
  void SetUp() override { DbfTable::Create(context(), path_, {{"WHO", 'C', 4}, {"SEQ", 'N', 6}}); }
  TableContext context() { return {fs_, clock_}; }
  std::unique_ptr<DbfTable> OpenShared() {
    return DbfTable::Open(context(), path_, ShareMode::kShared);
  }
  // Whether a fresh process can lock `record` of the table.
  bool OtherProcessCanLock(std::uint32_t record) {
    return testing::ChildSucceeded(testing::SpawnChild([&] {
      platform::PosixFileSystem fs;
      platform::FixedClock clock({2024, 1, 1});
      return DbfTable::Open({fs, clock}, path_, ShareMode::kShared)->LockRecord(record);
    }));
  }

  testing::TempDir dir_;
  platform::PosixFileSystem fs_;
  platform::FixedClock clock_{{2024, 3, 15, 10, 30, 0}};
  std::string path_ = dir_.File("pedidos.dbf");
};

TEST_F(DbfLockTest, ConcurrentAppendsLoseNothing) {
  constexpr int kProcesses = 4;
  constexpr int kAppends = 150;
  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    children.push_back(testing::SpawnChild([&, p] {
      platform::PosixFileSystem fs;
      platform::FixedClock clock({2024, 1, 1});
      auto table = DbfTable::Open({fs, clock}, path_, ShareMode::kShared);
      for (int i = 0; i < kAppends; ++i) {
        auto record = table->BlankRecord();
        table->PutValue(record, 0, Value("P" + std::to_string(p)));
        table->PutValue(record, 1, Value(i));
        const std::uint32_t n = table->AppendRecord(record);
        if (!table->IsRecordLocked(n)) return false;
        table->UnlockRecord(n);
      }
      return true;
    }));
  }
  for (pid_t child : children) EXPECT_TRUE(testing::ChildSucceeded(child));

  auto table = OpenShared();
  ASSERT_EQ(table->record_count(), static_cast<std::uint32_t>(kProcesses * kAppends));
  struct stat st = {};
  ASSERT_EQ(::stat(path_.c_str(), &st), 0);
  EXPECT_EQ(static_cast<std::size_t>(st.st_size),
            table->header().header_length + kProcesses * kAppends * table->record_length() + 1);
  std::set<std::pair<std::string, int>> seen;
  std::vector<std::uint8_t> record(table->record_length());
  for (std::uint32_t n = 1; n <= table->record_count(); ++n) {
    table->ReadRecord(n, record);
    seen.emplace(table->GetValue(record, 0).text(),
                 static_cast<int>(table->GetValue(record, 1).number()));
  }
  EXPECT_EQ(seen.size(), static_cast<std::size_t>(kProcesses * kAppends))
      << "a record was overwritten";
}

// The lock of record n is the byte 1,000,000,000 + n of the table file, as /proc/locks shows.
bool LockListed(const std::string& path, std::uint64_t offset) {
  struct stat st = {};
  if (::stat(path.c_str(), &st) != 0) return false;
  std::ifstream locks("/proc/locks");
  std::string line;
  const std::string inode = ":" + std::to_string(st.st_ino) + " ";
  const std::string range = " " + std::to_string(offset) + " " + std::to_string(offset);
  while (std::getline(locks, line)) {
    if (line.find("OFDLCK") != std::string::npos && line.find("WRITE") != std::string::npos &&
        line.find(inode) != std::string::npos && line.find(range) != std::string::npos) {
      return true;
    }
  }
  return false;
}

TEST_F(DbfLockTest, RecordLockExcludesOtherProcessesAndShowsInProcLocks) {
  auto table = OpenShared();
  table->AppendRecord(table->BlankRecord());
  table->AppendRecord(table->BlankRecord());
  table->UnlockAll();
  ASSERT_TRUE(table->LockRecord(2));
  EXPECT_TRUE(LockListed(path_, kRecordLockBase + 2));
  EXPECT_FALSE(OtherProcessCanLock(2));
  EXPECT_TRUE(OtherProcessCanLock(1));
  table->UnlockRecord(2);
  EXPECT_FALSE(LockListed(path_, kRecordLockBase + 2));
  EXPECT_TRUE(OtherProcessCanLock(2));
}

TEST_F(DbfLockTest, FileLockExcludesRecordLocksButNotTheHeader) {
  auto table = OpenShared();
  table->AppendRecord(table->BlankRecord());
  ASSERT_TRUE(table->LockFile());
  EXPECT_FALSE(OtherProcessCanLock(1));
  EXPECT_FALSE(OtherProcessCanLock(999'999'999));  // last byte of the range
  // The header byte lies below the file-lock range.
  EXPECT_TRUE(testing::ChildSucceeded(testing::SpawnChild([&] {
    platform::PosixFileSystem fs;
    return fs.Open(path_, platform::OpenMode::kReadWrite)
        ->TryLock(kHeaderLockOffset, 1, platform::LockMode::kExclusive);
  })));
  table->UnlockAll();
  EXPECT_TRUE(OtherProcessCanLock(1));
}

TEST_F(DbfLockTest, ClosingAnotherOpenKeepsTheLocks) {
  auto first = OpenShared();
  first->AppendRecord(first->BlankRecord());  // leaves record 1 locked through `first`
  auto second = OpenShared();
  EXPECT_FALSE(second->LockRecord(1)) << "two opens conflict as two Windows handles do";
  second.reset();
  EXPECT_FALSE(OtherProcessCanLock(1));
}

TEST_F(DbfLockTest, AnotherProcessesChangesShowInTheNextRead) {
  auto table = OpenShared();
  table->AppendRecord(table->BlankRecord());
  table->UnlockAll();
  EXPECT_EQ(table->record_count(), 1u);
  ASSERT_TRUE(testing::ChildSucceeded(testing::SpawnChild([&] {
    platform::PosixFileSystem fs;
    platform::FixedClock clock({2024, 1, 1});
    auto other = DbfTable::Open({fs, clock}, path_, ShareMode::kShared);
    std::vector<std::uint8_t> record(other->record_length());
    other->ReadRecord(1, record);
    if (!other->LockRecord(1)) return false;
    other->PutValue(record, 0, Value("XY"));
    other->WriteRecord(1, record);
    other->AppendRecord(record);
    return true;
  })));
  std::vector<std::uint8_t> record(table->record_length());
  table->ReadRecord(1, record);
  EXPECT_EQ(table->GetValue(record, 0).text(), "XY  ");
  table->ReadRecord(2, record);  // past the cached count: the count is re-read
  EXPECT_EQ(table->record_count(), 2u);
}

}  // namespace
}  // namespace morvento::xbase
