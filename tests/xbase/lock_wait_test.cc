// Waits for locks that another process keeps. Each kind of wait (the header lock of an append
// or of a growing memo, the new record's lock, the index locks) gives up after the bound of
// the context with LockTimeout naming the lock and the file, holds nothing afterwards and
// leaves the table, memo and index files byte for byte as they were. The holders are real
// processes with their own opens; the bound is short (200 ms).
//
// The offsets the holders lock are written out as numbers: they are the protocol.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/child_process.h"
#include "common/temp_dir.h"
#include "platform/file_system.h"
#include "xbase/area/area_index.h"
#include "xbase/area/work_areas.h"
#include "xbase/cdx/cdx_index.h"
#include "xbase/core/lock_wait.h"
#include "xbase/dbf/dbf_table.h"

namespace morvento::xbase {
namespace {

using platform::LockMode;

constexpr std::chrono::milliseconds kBound{200};

constexpr std::uint64_t kHeaderByte = 1'000'000'000;
constexpr std::uint64_t kFileRangeStart = 1'000'000'001;
constexpr std::uint64_t kFileRangeLength = 1'000'000'000;
constexpr std::uint64_t kSixthRecordByte = 1'000'000'006;
constexpr std::uint64_t kIndexReaderArea = 0xFFFF0000;
constexpr std::uint64_t kIndexWriterStart = 0xFFFEFFFF;
constexpr std::uint64_t kIndexWriterLength = 0x10001;

struct HeldRange {
  std::uint64_t offset;
  std::uint64_t length;
  LockMode mode;
};

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs `operation` and answers the LockTimeout it raised (a failure when it raised none), after
// checking that it waited at least the bound.
std::optional<LockTimeout> TimeoutOf(const std::function<void()>& operation) {
  const auto start = std::chrono::steady_clock::now();
  try {
    operation();
  } catch (const LockTimeout& timeout) {
    EXPECT_GE(std::chrono::steady_clock::now() - start, kBound) << "gave up before the bound";
    return timeout;
  }
  ADD_FAILURE() << "the operation did not time out";
  return std::nullopt;
}

class LockWaitTest : public ::testing::Test {
 protected:
  // Five records with a memo each, and a production index with one tag on NAME.
  void SetUp() override {
    DbfTable::Create(context(), table_, {{"NAME", 'C', 8}, {"NOTE", 'M'}});
    WorkAreas areas(context());
    WorkArea& area = *areas.Use(table_, {}, ShareMode::kExclusive);
    for (const char* name : {"EVA", "ANA", "LUIS", "BEA", "JUAN"}) {
      area.AppendBlank();
      area.FieldPut("NAME", Value(name));
      area.FieldPut("NOTE", Value(std::string("nota de ") + name));
    }
    area.IndexOn({"NAME", "NAME"});
    areas.CloseAll();
  }

  TableContext context() { return {fs_, clock_, kBound}; }

  // Fresh files for the next case.
  void Recreate() {
    for (const std::string& path : {table_, memo_, index_}) std::remove(path.c_str());
    SetUp();
  }

  // The bytes of the three files, to compare before and after.
  std::vector<std::string> Files() { return {Bytes(table_), Bytes(memo_), Bytes(index_)}; }

  // A process that holds `range` on `path` through its own open until it is destroyed.
  std::unique_ptr<testing::HoldingChild> Holder(const std::string& path, HeldRange range) {
    auto child = std::make_unique<testing::HoldingChild>([path, range](const auto& hold) {
      platform::PosixFileSystem fs;
      auto file = fs.Open(path, platform::OpenMode::kReadWrite);
      if (!file->TryLock(range.offset, range.length, range.mode)) return false;
      hold();
      return true;
    });
    EXPECT_TRUE(child->held()) << "the holder did not get its lock";
    return child;
  }

  // Whether a fresh open can lock the range exclusively: nobody holds any of it.
  bool Free(const std::string& path, std::uint64_t offset, std::uint64_t length) {
    auto file = fs_.Open(path, platform::OpenMode::kReadWrite);
    const bool free = file->TryLock(offset, length, LockMode::kExclusive);
    if (free) file->Unlock(offset, length);
    return free;
  }

  testing::TempDir dir_;
  platform::PosixFileSystem fs_;
  platform::FixedClock clock_{{2024, 5, 6, 7, 8, 9}};
  std::string table_ = dir_.File("clientes.dbf");
  std::string memo_ = dir_.File("clientes.fpt");
  std::string index_ = dir_.File("clientes.cdx");
};

TEST_F(LockWaitTest, TableWritesGiveUpOnALockAnotherProcessKeeps) {
  enum class Operation { kAppend, kGrowMemo };
  struct Case {
    const char* what;
    HeldRange held;
    Operation operation;
    const char* lock;
  };
  const Case cases[] = {
      {"header lock held",
       {kHeaderByte, 1, LockMode::kExclusive},
       Operation::kAppend,
       "header lock"},
      {"whole-file lock held",
       {kFileRangeStart, kFileRangeLength, LockMode::kExclusive},
       Operation::kAppend,
       "lock of record 6"},
      {"lock left on the next record number",
       {kSixthRecordByte, 1, LockMode::kExclusive},
       Operation::kAppend,
       "lock of record 6"},
      {"header lock held while a memo grows",
       {kHeaderByte, 1, LockMode::kExclusive},
       Operation::kGrowMemo,
       "header lock"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::string> before = Files();
    auto table = DbfTable::Open(context(), table_, ShareMode::kShared);
    const std::size_t note = *table->FieldIndex("NOTE");
    {
      auto holder = Holder(table_, c.held);
      const auto timeout = TimeoutOf([&] {
        std::vector<std::uint8_t> record = table->BlankRecord();
        if (c.operation == Operation::kGrowMemo) {
          table->ReadRecord(1, record);
          table->PutValue(record, note, Value(std::string(500, 'x')));
        } else {
          table->AppendRecord(record);
        }
      });
      ASSERT_TRUE(timeout);
      EXPECT_EQ(timeout->lock(), c.lock);
      EXPECT_EQ(timeout->file(), table_);
      EXPECT_NE(std::string(timeout->what()).find(c.lock), std::string::npos) << timeout->what();
      EXPECT_EQ(timeout->subcode(), kLockTimeoutSubcode);
      EXPECT_TRUE(holder->Release());
    }
    EXPECT_TRUE(Files() == before) << "a file changed";
    EXPECT_EQ(table->RefreshRecordCount(), 5u);
    // Nothing of the failed attempt stays held, and the table takes the next append.
    EXPECT_TRUE(Free(table_, kHeaderByte, 1));
    EXPECT_TRUE(Free(table_, kSixthRecordByte, 1));
    EXPECT_EQ(table->AppendRecord(table->BlankRecord()), 6u);
    table.reset();
    Recreate();
  }
}

TEST_F(LockWaitTest, IndexWaitsGiveUpAndLeaveTableAndIndexAsTheyWere) {
  enum class Operation { kAppend, kSeek };
  struct Case {
    const char* what;
    HeldRange held;
    Operation operation;
    std::set<std::string> locks;  // a read may be its writer-byte turn: both name the holder
  };
  const Case cases[] = {
      {"a writer holds the index, an append waits",
       {kIndexWriterStart, kIndexWriterLength, LockMode::kExclusive},
       Operation::kAppend,
       {"index writer lock"}},
      {"a reader is inside the index, an append waits",
       {kIndexReaderArea + 0x0123, 1, LockMode::kShared},
       Operation::kAppend,
       {"index writer lock"}},
      {"a writer holds the index, a seek waits",
       {kIndexWriterStart, kIndexWriterLength, LockMode::kExclusive},
       Operation::kSeek,
       {"index reader lock", "index writer byte"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::string> before = Files();
    WorkAreas areas(context());
    WorkArea& area = *areas.Use(table_);
    area.OrdSetFocus("NAME");
    {
      auto holder = Holder(index_, c.held);
      const auto timeout = TimeoutOf([&] {
        if (c.operation == Operation::kAppend) {
          area.AppendBlank();
        } else {
          area.Seek(Value("LUIS"));
        }
      });
      ASSERT_TRUE(timeout);
      EXPECT_TRUE(c.locks.count(timeout->lock())) << timeout->lock();
      EXPECT_EQ(timeout->file(), index_);
      EXPECT_TRUE(holder->Release());
    }
    EXPECT_TRUE(Files() == before) << "a file changed";
    // The writer byte taken in the first step went with the failed second one, and the table's
    // header lock went with the failed append.
    EXPECT_TRUE(Free(index_, kIndexWriterStart, kIndexWriterLength));
    EXPECT_TRUE(Free(table_, kHeaderByte, 1));
    EXPECT_EQ(area.table().RefreshRecordCount(), 5u);
    EXPECT_TRUE(area.indexes()[0]->Verify("NAME").empty());
    // Once the holder is gone the same area goes on.
    ASSERT_TRUE(area.Seek(Value("LUIS")));
    EXPECT_EQ(area.RecNo(), 3u);
    ASSERT_TRUE(area.AppendBlank());
    area.FieldPut("NAME", Value("ZOE"));
    area.Unlock();
    EXPECT_TRUE(area.indexes()[0]->Verify("NAME").empty());
    areas.CloseAll();
    Recreate();
  }
}

// Every 16th read lock of an opener takes the writer byte before its reader byte; the other
// turns do not look at it. With the writer byte kept by another open (a waiting writer), turns
// 2 to 15 read at once, the 16th gives up naming the writer byte, the 17th reads again.
TEST_F(LockWaitTest, EverySixteenthReaderWaitsBehindAWaitingWriter) {
  auto writer = fs_.Open(index_, platform::OpenMode::kReadWrite);
  ASSERT_TRUE(writer->TryLock(kIndexWriterStart, 1, LockMode::kExclusive));
  auto index = CdxIndex::Open(fs_.Open(index_, platform::OpenMode::kReadWrite),
                              {.shared = true, .lock_slot = 0x42, .lock_wait = kBound});
  for (int turn = 2; turn <= 15; ++turn) {  // Open took the first
    SCOPED_TRACE(turn);
    auto access = index->Lock(CdxLockKind::kRead);
  }
  const auto timeout = TimeoutOf([&] { auto access = index->Lock(CdxLockKind::kRead); });
  ASSERT_TRUE(timeout);
  EXPECT_EQ(timeout->lock(), "index writer byte");
  EXPECT_TRUE(Free(index_, kIndexReaderArea + 0x42, 1)) << "the 16th reader kept its byte";
  { auto access = index->Lock(CdxLockKind::kRead); }  // the 17th
  writer->Unlock(kIndexWriterStart, 1);
  for (int turn = 18; turn <= 32; ++turn) {
    SCOPED_TRACE(turn);
    auto access = index->Lock(CdxLockKind::kRead);
  }
  EXPECT_TRUE(Free(index_, kIndexWriterStart, kIndexWriterLength));
}

}  // namespace
}  // namespace morvento::xbase
