// The locks and share modes of the table engine, shown between two real processes on every
// system the program runs on: this process holds an open or a lock, and a second process (the
// lock probe, started through the platform's process runner) tries another and says what it
// got. The one difference between systems is written down in the table: where the system
// enforces share modes, an exclusive open keeps out even an open that never looks at our
// open-mode byte, as it keeps out the desktop program.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/temp_dir.h"
#include "platform/clock.h"
#include "platform/command.h"
#include "platform/file_system.h"
#include "xbase/cdx/cdx_lock.h"
#include "xbase/dbf/dbf_table.h"
#include "xbase/dbf/table_locks.h"

namespace morvento::platform {
namespace {

using xbase::ShareMode;

std::string Probe(const std::vector<std::string>& arguments) {
  std::vector<std::string> line = {MORVENTO_LOCK_PROBE};
  line.insert(line.end(), arguments.begin(), arguments.end());
  const CommandResult result = RunCommand(line);
  EXPECT_EQ(result.exit_code, 0) << "lock probe failed: " << result.output;
  return result.output;
}

std::string ProbeLock(const std::string& path, std::uint64_t offset, std::uint64_t length,
                      const std::string& mode) {
  return Probe({"lock", path, std::to_string(offset), std::to_string(length), mode});
}

class ShareLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_.File("CLIENTES.DBF");
    xbase::DbfTable::Create(context_, path_, {{"CCOD", 'C', 6, 0}, {"CRASO", 'C', 30, 0}});
  }

  std::unique_ptr<xbase::DbfTable> OpenTable(ShareMode mode) {
    return xbase::DbfTable::Open(context_, path_, mode);
  }

  testing::TempDir dir_;
  NativeFileSystem fs_;
  SystemClock clock_;
  xbase::TableContext context_{fs_, clock_};
  std::string path_;
};

// What the holder holds, what the probe asks for, what it must get.
struct LockCase {
  const char* what;
  std::uint64_t held_offset;
  std::uint64_t held_length;
  LockMode held_mode;
  std::uint64_t probe_offset;
  std::uint64_t probe_length;
  const char* probe_mode;
  const char* expected;
};

TEST_F(ShareLockTest, LocksConflictBetweenProcessesAtTheEngineOffsets) {
  using namespace xbase;
  const LockCase cases[] = {
      {"record against the same record", RecordLockOffset(7), 1, LockMode::kExclusive,
       RecordLockOffset(7), 1, "exclusive", "refused"},
      {"record against the next record", RecordLockOffset(7), 1, LockMode::kExclusive,
       RecordLockOffset(8), 1, "exclusive", "granted"},
      {"record against a shared look", RecordLockOffset(7), 1, LockMode::kExclusive,
       RecordLockOffset(7), 1, "shared", "refused"},
      {"header against an append", kHeaderLockOffset, 1, LockMode::kExclusive, kHeaderLockOffset, 1,
       "exclusive", "refused"},
      {"whole file against a record", kFileLockOffset, kFileLockLength, LockMode::kExclusive,
       RecordLockOffset(123456), 1, "exclusive", "refused"},
      {"whole file leaves the header", kFileLockOffset, kFileLockLength, LockMode::kExclusive,
       kHeaderLockOffset, 1, "exclusive", "granted"},
      {"index reader against a reader", kCdxReadLockBase + 5, 1, LockMode::kShared,
       kCdxReadLockBase + 5, 1, "shared", "granted"},
      {"index reader against the writer", kCdxReadLockBase + 5, 1, LockMode::kShared,
       kCdxWriteLockOffset, kCdxWriteLockLength, "exclusive", "refused"},
      {"index writer against a reader", kCdxWriteLockOffset, kCdxWriteLockLength,
       LockMode::kExclusive, kCdxReadLockBase + 0xFFFF, 1, "shared", "refused"},
  };
  for (const LockCase& c : cases) {
    SCOPED_TRACE(c.what);
    auto file = fs_.Open(path_, OpenMode::kReadWrite);
    ASSERT_TRUE(file->TryLock(c.held_offset, c.held_length, c.held_mode));
    EXPECT_EQ(ProbeLock(path_, c.probe_offset, c.probe_length, c.probe_mode), c.expected);
    file->Unlock(c.held_offset, c.held_length);
    EXPECT_EQ(ProbeLock(path_, c.probe_offset, c.probe_length, c.probe_mode), "granted")
        << "after the holder let go";
  }
}

// How the holder opened the table, how the probe opens it, what the probe must get.
struct ShareCase {
  const char* what;
  ShareMode held;
  const char* probe_kind;  // "table": as the engine opens; "open": the system's share mode alone
  const char* probe_mode;
  bool system_only;  // the outcome differs where the system does not enforce share modes
  const char* expected;
};

TEST_F(ShareLockTest, ShareModesKeepOtherProcessesOut) {
  const ShareCase cases[] = {
      {"shared beside shared", ShareMode::kShared, "table", "shared", false, "opened"},
      {"exclusive beside shared", ShareMode::kShared, "table", "exclusive", false, "refused"},
      {"shared beside exclusive", ShareMode::kExclusive, "table", "shared", false, "refused"},
      {"exclusive beside exclusive", ShareMode::kExclusive, "table", "exclusive", false, "refused"},
      {"plain open beside exclusive", ShareMode::kExclusive, "open", "shared", true, "refused"},
      {"exclusive plain open beside shared", ShareMode::kShared, "open", "exclusive", true,
       "refused"},
      {"plain open beside shared", ShareMode::kShared, "open", "shared", false, "opened"},
  };
  for (const ShareCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string expected = c.system_only && !SystemEnforcesSharing() ? "opened" : c.expected;
    {
      auto table = OpenTable(c.held);
      ASSERT_NE(table, nullptr);
      EXPECT_EQ(Probe({c.probe_kind, path_, c.probe_mode}), expected);
    }
    EXPECT_EQ(Probe({c.probe_kind, path_, c.probe_mode}), "opened") << "after the holder closed";
  }
}

// The exclusive open is refused to the second process by the system itself: the probe's plain
// open takes no lock byte, so only the share mode can stop it.
TEST_F(ShareLockTest, AnExclusiveTableIsRefusedByTheSystemWhereItHasShareModes) {
  if (!SystemEnforcesSharing()) {
    GTEST_SKIP() << "this system has no share modes; the open-mode byte stands in for them";
  }
  auto table = OpenTable(ShareMode::kExclusive);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(Probe({"open", path_, "shared"}), "refused");
  EXPECT_EQ(Probe({"table", path_, "shared"}), "refused");
}

}  // namespace
}  // namespace morvento::platform
