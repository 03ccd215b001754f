// The lock protocol pinned to its bytes. The desktop program sees our locks only when they lie
// on exactly the bytes it uses, and our own processes would go on excluding each other with
// the locks moved anywhere, so these cases do not ask whether two of our processes conflict:
// the engine takes each kind of lock in a forked child, and the parent probes the file at the
// first and last byte of every expected range and at the bytes beside them (taking a lock
// there for a moment, exclusive then shared, so the probe tells free, read and write apart).
// Where the kernel lists its locks (/proc/locks), the child's locks on the file must be
// exactly the expected ones, no more. A writer kept out by a reader is looked at twice: while
// it waits, holding the writer byte alone, and once it holds the whole range.
//
// The expected offsets are written out as numbers on purpose: they are the protocol, and a
// constant of the engine that moves must make its case fail.
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "common/child_process.h"
#include "common/temp_dir.h"
#include "platform/file_system.h"
#include "xbase/cdx/cdx_index.h"
#include "xbase/dbf/dbf_table.h"
#include "xbase/hold_before_write.h"

namespace morvento::xbase {
namespace {

using platform::LockMode;

enum class Held { kFree, kRead, kWrite };

const char* Name(Held h) { return h == Held::kFree ? "free" : h == Held::kRead ? "read" : "write"; }

struct LockRange {
  std::uint64_t offset;
  std::uint64_t length;
  Held kind;
};

// The protocol's numbers.
constexpr std::uint64_t kOpenModeByte = 70'368'744'177'664;  // 2^46, ours only
constexpr std::uint64_t kHeaderByte = 1'000'000'000;
constexpr std::uint64_t kFirstRecordByte = 1'000'000'001;  // record 1
constexpr std::uint64_t kFileRangeStart = 1'000'000'001;
constexpr std::uint64_t kFileRangeLength = 1'000'000'000;
constexpr std::uint64_t kIndexReaderArea = 0xFFFF0000;
constexpr std::uint64_t kIndexWriterStart = 0xFFFEFFFF;
constexpr std::uint64_t kIndexWriterLength = 0x10001;

// What another process holds on one byte, found by trying to lock it.
Held Probe(platform::File& file, std::uint64_t offset) {
  if (file.TryLock(offset, 1, LockMode::kExclusive)) {
    file.Unlock(offset, 1);
    return Held::kFree;
  }
  if (file.TryLock(offset, 1, LockMode::kShared)) {
    file.Unlock(offset, 1);
    return Held::kRead;
  }
  return Held::kWrite;
}

Held ExpectedAt(const std::vector<LockRange>& expected, std::uint64_t offset) {
  for (const LockRange& r : expected) {
    if (offset >= r.offset && offset - r.offset < r.length) return r.kind;
  }
  return Held::kFree;
}

// Ranges as the kernel keeps them: adjacent ranges of one kind and one owner become one.
std::vector<LockRange> Merged(std::vector<LockRange> ranges) {
  std::sort(ranges.begin(), ranges.end(),
            [](const LockRange& a, const LockRange& b) { return a.offset < b.offset; });
  std::vector<LockRange> merged;
  for (const LockRange& r : ranges) {
    if (!merged.empty() && merged.back().kind == r.kind &&
        merged.back().offset + merged.back().length == r.offset) {
      merged.back().length += r.length;
    } else {
      merged.push_back(r);
    }
  }
  return merged;
}

// The open-file-description locks on the file as /proc/locks lists them; nothing when the
// kernel does not list them.
std::optional<std::vector<LockRange>> KernelLocks(const std::string& path) {
  std::ifstream list("/proc/locks");
  struct stat st = {};
  if (!list || ::stat(path.c_str(), &st) != 0) return std::nullopt;
  const std::string inode = ":" + std::to_string(st.st_ino);
  std::vector<LockRange> locks;
  std::string line;
  while (std::getline(list, line)) {
    std::istringstream words(line);
    std::string number, type, advisory, kind, pid, device, start, end;
    words >> number >> type >> advisory >> kind >> pid >> device >> start >> end;
    if (type != "OFDLCK" || device.size() < inode.size() ||
        device.compare(device.size() - inode.size(), inode.size(), inode) != 0) {
      continue;
    }
    const std::uint64_t first = std::stoull(start);
    const std::uint64_t last = end == "EOF" ? UINT64_MAX : std::stoull(end);
    locks.push_back({first, last - first + 1, kind == "READ" ? Held::kRead : Held::kWrite});
  }
  return Merged(locks);
}

std::string Describe(const std::vector<LockRange>& ranges) {
  std::string text;
  for (const LockRange& r : ranges) {
    text += "[" + std::to_string(r.offset) + " +" + std::to_string(r.length) + " " + Name(r.kind) +
            "] ";
  }
  return text;
}

// Checks what the child holds on `path` against `expected`.
void ExpectHeld(const std::string& path, const std::vector<LockRange>& expected) {
  platform::PosixFileSystem fs;
  auto file = fs.Open(path, platform::OpenMode::kReadWrite);
  for (const LockRange& r : expected) {
    for (std::uint64_t at :
         {r.offset - 1, r.offset, r.offset + r.length - 1, r.offset + r.length}) {
      EXPECT_EQ(Name(Probe(*file, at)), std::string(Name(ExpectedAt(expected, at))))
          << "byte " << at;
    }
  }
  if (auto listed = KernelLocks(path)) {
    EXPECT_EQ(Describe(*listed), Describe(Merged(expected)));
  }
}

// The table and index files of a case, and the opens a child makes of them.
struct Files {
  std::string table;
  std::string index;

  std::unique_ptr<DbfTable> OpenTable(ShareMode mode) const {
    return DbfTable::Open({fs, clock}, table, mode);
  }
  std::unique_ptr<CdxIndex> OpenIndex(std::uint16_t slot) const {
    return CdxIndex::Open(fs.Open(index, platform::OpenMode::kReadWrite),
                          {.shared = true, .lock_slot = slot});
  }

  static inline platform::PosixFileSystem fs;
  static inline platform::FixedClock clock{{2024, 5, 6, 7, 8, 9}};
};

using Hold = testing::HoldingChild::Hold;

struct LockCase {
  const char* what;
  bool on_index;  // the locks lie on the CDX file, else on the DBF file
  std::function<bool(const Files&, const Hold&)> take;
  std::vector<LockRange> expected;
};

std::vector<LockCase> Cases() {
  const LockRange shared_open{kOpenModeByte, 1, Held::kRead};
  return {
      {"shared open",
       false,
       [](const Files& f, const Hold& hold) {
         auto table = f.OpenTable(ShareMode::kShared);
         hold();
         return table != nullptr;
       },
       {shared_open}},
      {"exclusive open",
       false,
       [](const Files& f, const Hold& hold) {
         auto table = f.OpenTable(ShareMode::kExclusive);
         hold();
         return table != nullptr;
       },
       {{kOpenModeByte, 1, Held::kWrite}}},
      {"header lock and the new record's lock during an append, before the write",
       false,
       [](const Files& f, const Hold& hold) {
         auto table = f.OpenTable(ShareMode::kShared);
         testing::HoldBeforeWrite observer(hold);
         table->AddObserver(&observer);
         table->AppendRecord(table->BlankRecord());
         table->RemoveObserver(&observer);
         return true;
       },
       {shared_open, {kHeaderByte, 1, Held::kWrite}, {kFirstRecordByte + 5, 1, Held::kWrite}}},
      {"record lock of record 3",
       false,
       [](const Files& f, const Hold& hold) {
         auto table = f.OpenTable(ShareMode::kShared);
         const bool locked = table->LockRecord(3);
         hold();
         return locked;
       },
       {shared_open, {kFirstRecordByte + 2, 1, Held::kWrite}}},
      {"new record of an append stays locked",
       false,
       [](const Files& f, const Hold& hold) {
         auto table = f.OpenTable(ShareMode::kShared);
         const bool sixth = table->AppendRecord(table->BlankRecord()) == 6;
         hold();
         return sixth;
       },
       {shared_open, {kFirstRecordByte + 5, 1, Held::kWrite}}},
      {"whole-file lock",
       false,
       [](const Files& f, const Hold& hold) {
         auto table = f.OpenTable(ShareMode::kShared);
         const bool locked = table->LockFile();
         hold();
         return locked;
       },
       {shared_open, {kFileRangeStart, kFileRangeLength, Held::kWrite}}},
      {"index reader, slot 0x1234",
       true,
       [](const Files& f, const Hold& hold) {
         auto index = f.OpenIndex(0x1234);
         auto access = index->Lock(CdxLockKind::kRead);
         hold();
         return true;
       },
       {{kIndexReaderArea + 0x1234, 1, Held::kRead}}},
      {"index readers of the first and the last slot",
       true,
       [](const Files& f, const Hold& hold) {
         auto first = f.OpenIndex(0);
         auto last = f.OpenIndex(0xFFFF);
         auto first_access = first->Lock(CdxLockKind::kRead);
         auto last_access = last->Lock(CdxLockKind::kRead);
         hold();
         return true;
       },
       {{kIndexReaderArea, 1, Held::kRead}, {0xFFFFFFFF, 1, Held::kRead}}},
      {"index reader of the 16th turn: the writer byte it took first is gone again",
       true,
       [](const Files& f, const Hold& hold) {
         auto index = f.OpenIndex(0x0042);  // the open is the first turn
         for (int turn = 2; turn < 16; ++turn) index->Lock(CdxLockKind::kRead);
         auto access = index->Lock(CdxLockKind::kRead);
         hold();
         return true;
       },
       {{kIndexReaderArea + 0x0042, 1, Held::kRead}}},
      {"index writer",
       true,
       [](const Files& f, const Hold& hold) {
         auto index = f.OpenIndex(7);
         auto access = index->Lock(CdxLockKind::kWrite);
         hold();
         return true;
       },
       {{kIndexWriterStart, kIndexWriterLength, Held::kWrite}}},
  };
}

class LockProtocolTest : public ::testing::Test {
 protected:
  // A table of five records and an empty index, new for each case.
  Files MakeFiles(int number) {
    const std::string base = dir_.File("case" + std::to_string(number));
    Files files{base + ".dbf", base + ".cdx"};
    DbfTable::Create({Files::fs, Files::clock}, files.table, {{"NAME", 'C', 8}});
    auto table = DbfTable::Open({Files::fs, Files::clock}, files.table, ShareMode::kExclusive);
    for (int i = 0; i < 5; ++i) table->AppendRecord(table->BlankRecord());
    CdxIndex::Create(Files::fs.Open(files.index, platform::OpenMode::kCreateNew),
                     {.shared = false});
    return files;
  }

  testing::TempDir dir_;
};

TEST_F(LockProtocolTest, EveryKindOfLockLiesOnTheProtocolsBytes) {
  int number = 0;
  for (const LockCase& c : Cases()) {
    SCOPED_TRACE(c.what);
    const Files files = MakeFiles(++number);
    testing::HoldingChild child([&](const Hold& hold) { return c.take(files, hold); });
    ASSERT_TRUE(child.held()) << "the child did not get its locks";
    ExpectHeld(c.on_index ? files.index : files.table, c.expected);
    EXPECT_TRUE(child.Release());
  }
}

// A writer that finds a reader inside the index takes the writer byte alone and holds it while
// it waits for the reader area; once the reader leaves it holds the whole writer range.
TEST_F(LockProtocolTest, AWriterKeptOutByAReaderHoldsTheWriterByteWhileItWaits) {
  const Files files = MakeFiles(1);
  std::optional<testing::HoldingChild> child;  // destroyed last: it needs the reader gone
  auto reader = files.OpenIndex(0x4321);
  std::optional<CdxIndex::Access> reading(reader->Lock(CdxLockKind::kRead));
  child.emplace(
      [&](const Hold& hold) {
        auto index = files.OpenIndex(7);
        auto access = index->Lock(CdxLockKind::kWrite);
        hold();
        return true;
      },
      testing::HoldingChild::kDoNotWait);

  platform::PosixFileSystem fs;
  auto look = fs.Open(files.index, platform::OpenMode::kReadWrite);
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (Probe(*look, kIndexWriterStart) == Held::kFree &&
         std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  {
    SCOPED_TRACE("waiting for the reader");
    ExpectHeld(files.index,
               {{kIndexReaderArea + 0x4321, 1, Held::kRead}, {kIndexWriterStart, 1, Held::kWrite}});
  }
  reading.reset();
  ASSERT_TRUE(child->WaitUntilHeld()) << "the writer did not get its lock";
  {
    SCOPED_TRACE("after the reader left");
    ExpectHeld(files.index, {{kIndexWriterStart, kIndexWriterLength, Held::kWrite}});
  }
  EXPECT_TRUE(child->Release());
}

// A reader's turns 2 to 15 do not look at the writer byte; its 16th waits for it, holding
// nothing meanwhile, and once the waiting writer lets go it holds its reader byte alone.
TEST_F(LockProtocolTest, TheReaderOfEverySixteenthTurnWaitsBehindTheWriterByte) {
  const Files files = MakeFiles(1);
  platform::PosixFileSystem fs;
  auto writer = fs.Open(files.index, platform::OpenMode::kReadWrite);
  ASSERT_TRUE(writer->TryLock(kIndexWriterStart, 1, LockMode::kExclusive));
  const std::string fifteen = files.index + ".fifteen";
  testing::HoldingChild child(
      [&](const Hold& hold) {
        auto index = files.OpenIndex(0x0042);  // the open is the first turn
        for (int turn = 2; turn <= 15; ++turn) index->Lock(CdxLockKind::kRead);
        std::ofstream(fifteen) << "15";
        auto access = index->Lock(CdxLockKind::kRead);
        hold();
        return true;
      },
      testing::HoldingChild::kDoNotWait);
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!std::ifstream(fifteen) && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(std::ifstream(fifteen)) << "the child did not read 15 times past the writer byte";
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  {
    SCOPED_TRACE("the 16th turn waiting");
    EXPECT_EQ(Name(Probe(*writer, kIndexReaderArea + 0x0042)), std::string("free"));
  }
  writer->Unlock(kIndexWriterStart, 1);
  ASSERT_TRUE(child.WaitUntilHeld()) << "the 16th reader did not get its lock";
  {
    SCOPED_TRACE("the 16th turn reading");
    ExpectHeld(files.index, {{kIndexReaderArea + 0x0042, 1, Held::kRead}});
  }
  EXPECT_TRUE(child.Release());
}

}  // namespace
}  // namespace morvento::xbase
