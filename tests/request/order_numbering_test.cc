// The counters of the sales parameters taken under their records' locks, against a second
// process that holds one of the records: the numbers are taken together or not at all; and
// the records of an unfinished document taken back.
#include "request/order_numbering.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/child_process.h"
#include "common/temp_dir.h"
#include "platform/command.h"
#include "platform/file_system.h"
#include "request/written_records.h"
#include "tables/clave_cfg.h"
#include "tables/name_file.h"
#include "xbase/area/work_areas.h"

namespace morvento::request {
namespace {

using xbase::Value;

class OrderNumberingTest : public ::testing::Test {
 protected:
  // The directory is created before the table, and the exclusive work area is closed before
  // NameFile opens the same file again, so the dataset used by every test never meets that
  // exclusive hold.
  OrderNumberingTest() {
    std::filesystem::create_directories(dir_.File("datos/Ventas"));
    xbase::TableContext context{fs_, clock_};
    xbase::DbfTable::Create(context, Path(),
                            {{"PSUC", 'C', 2},
                             {"PPV", 'C', 4},
                             {"PPED", 'C', 6},
                             {"PNUMP", 'N', 8},
                             {"PMOVPEN", 'C', 6}});
    xbase::WorkAreas areas(context);
    xbase::WorkArea* area = areas.Use(Path(), "P", xbase::ShareMode::kExclusive);
    // Both records start with the same counters; record 1 (point "0000") serves as the branch
    // record and record 2 (point "0001") as the record of run_.pv.
    for (const char* point : {"0000", "0001"}) {
      area->AppendBlank();
      area->FieldPut("PSUC", Value("00"));
      area->FieldPut("PPV", Value(point));
      area->FieldPut("PPED", Value("    !\xFE"));
      area->FieldPut("PNUMP", Value(41));
      area->FieldPut("PMOVPEN", Value("    ! "));
    }
    areas.CloseAll();
    // The user path is derived from the datos directory, so the logical name "Ventas\\ParamVen"
    // reaches the PARAMVEN.DBF written above.
    run_.userpath = tables::UserPathFrom(dir_.File("datos"));
    run_.ApplyProcessSettings();
    run_.suc = "00";
    run_.pv = "0001";
    // The cast yields null if the dataset is of another type; every test dereferences paramven_
    // without checking.
    paramven_ = std::dynamic_pointer_cast<tables::MyDbfDataSet>(
        tables::NameFile(run_, "Ventas\\ParamVen").dataset);
  }
  std::string Path() const { return dir_.File("datos/Ventas/PARAMVEN.DBF"); }
  // Reads the raw file so a test can compare the whole table byte for byte before and after a
  // failed call.
  std::string Bytes() const {
    std::ifstream in(Path(), std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }

  testing::TempDir dir_;
  platform::PosixFileSystem fs_;
  platform::FixedClock clock_{{2026, 12, 12, 10, 0, 0}};
  platform::ShellCommandRunner commands_;
  tables::RunContext run_{tables::RunServices{fs_, clock_, commands_}, dir_.path()};
  std::shared_ptr<tables::MyDbfDataSet> paramven_;
};

// LocateSalesRecord answers a 1-based record number, or 0 when no record matches the evaluated key
// exactly: with suc "0" the key "0"+"0000" is a prefix of "000000" yet still finds nothing.
TEST_F(OrderNumberingTest, RecordsAreFoundByExactKey) {
  EXPECT_EQ(LocateSalesRecord(*paramven_, "SUC+'0000'"), 1u);
  EXPECT_EQ(LocateSalesRecord(*paramven_, "SUC+PV"), 2u);
  run_.pv = "";
  EXPECT_EQ(LocateSalesRecord(*paramven_, "SUC+PV"), 0u);  // "00" must not find "000000"
  run_.suc = "0";
  EXPECT_EQ(LocateSalesRecord(*paramven_, "SUC+'0000'"), 0u);
}

// Traced from the fixture: the number is the point code "0001" followed by PNUMP 41+1 in eight
// digits; the unique code is "00" plus the branch PPED advanced once; the two movement codes are
// "00" plus PMOVPEN advanced once and then twice.
TEST_F(OrderNumberingTest, AllCountersMoveTogether) {
  const std::optional<OrderNumbers> numbers = InitCode(run_, *paramven_, 1, 2, "0001", 2);
  ASSERT_TRUE(numbers.has_value());
  // The last character wraps to a blank and carries; the double quote is skipped.
  EXPECT_EQ(numbers->unique_code, "00    # ");
  EXPECT_EQ(numbers->number, "000100000042");
  EXPECT_EQ(numbers->movement_codes, (std::vector<std::string>{"00    !!", "00    !#"}));
  // The counters are written back: record 1 keeps the last unique and movement codes without the
  // "00" prefix, and record 2 keeps 42.
  paramven_->GoTo(1);
  EXPECT_EQ(paramven_->Field("PPED").text(), "    # ");
  EXPECT_EQ(paramven_->Field("PMOVPEN").text(), "    !#");
  paramven_->GoTo(2);
  EXPECT_EQ(paramven_->Field("PNUMP").number(), 42);
}

// While another process holds the point of sale's record, nothing moves, and the branch record
// taken first is let go again.
TEST_F(OrderNumberingTest, ARecordHeldElsewhereStopsEveryCounter) {
  // ready carries the child's lock result ('y' or 'n') to the parent; done keeps the child holding
  // its lock until the parent has finished its checks.
  int ready[2], done[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(done), 0);
  const std::string path = Path();
  // The lock is taken in a separate process with its own work areas, so the record is held by a
  // holder other than the test process.
  const pid_t holder = testing::SpawnChild([&] {
    platform::PosixFileSystem fs;
    platform::SystemClock clock;
    xbase::WorkAreas areas({fs, clock});
    xbase::WorkArea* area = areas.Use(path, "HELD", xbase::ShareMode::kShared);
    area->GoTo(2);
    const bool held = area->RLock();
    char byte = held ? 'y' : 'n';
    if (::write(ready[1], &byte, 1) != 1) return false;
    // The child blocks on done and succeeds only if it really held the lock and the release byte
    // arrived.
    return ::read(done[0], &byte, 1) == 1 && held;
  });
  char byte = 0;
  // Nothing is checked until the lock is known to be held; an 'n' ends the test here.
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  ASSERT_EQ(byte, 'y');
  const std::string before = Bytes();
  // InitCode fails while record 2 is held, and the file is byte-identical, so the branch record
  // taken first has had none of its counters written.
  EXPECT_FALSE(InitCode(run_, *paramven_, 1, 2, "0001", 3).has_value());
  EXPECT_EQ(Bytes(), before);
  EXPECT_NE(run_.log_text().find("No se pudo bloquear el registro 2 de PARAMVEN"),
            std::string::npos);
  // The branch record is free again: another process can take it.
  EXPECT_TRUE(testing::RunInChild([&] {
    platform::PosixFileSystem fs;
    platform::SystemClock clock;
    xbase::WorkAreas areas({fs, clock});
    xbase::WorkArea* area = areas.Use(path, "OTHER", xbase::ShareMode::kShared);
    area->GoTo(1);
    return area->RLock();
  }));
  // The release byte lets the holder finish; ChildSucceeded then confirms it held record 2
  // throughout.
  ASSERT_EQ(::write(done[1], "x", 1), 1);
  EXPECT_TRUE(testing::ChildSucceeded(holder));
}

TEST_F(OrderNumberingTest, AnUnfinishedDocumentIsTakenBack) {
  {
    // A WrittenRecords that is destroyed without Keep takes back every record it appended; this
    // block adds two records, one with PSUC "99".
    WrittenRecords written(run_);
    ASSERT_TRUE(written.Append(*paramven_));
    paramven_->Replace("PSUC", Value("99"));
    paramven_->UnLock();
    ASSERT_TRUE(written.Append(*paramven_));
    paramven_->UnLock();
  }  // not kept: both records go
  {
    WrittenRecords written(run_);
    ASSERT_TRUE(written.Append(*paramven_));
    paramven_->Replace("PSUC", Value("77"));
    paramven_->UnLock();
    // Keep leaves this appended record, with PSUC "77", in place when the object is destroyed.
    written.Keep();
  }
  std::vector<std::string> visible;
  for (paramven_->GoTop(); !paramven_->Eof(); paramven_->Skip()) {
    visible.push_back(paramven_->Field("PSUC").text());
  }
  // Only the two fixture records and the kept one are visited by GoTop and Skip, while RecCount is
  // 5 (2 + 3), so taken-back records stay in the file but are no longer visited.
  EXPECT_EQ(visible, (std::vector<std::string>{"00", "00", "77"}));
  EXPECT_EQ(paramven_->RecCount(), 5u);
}

}  // namespace
}  // namespace morvento::request
