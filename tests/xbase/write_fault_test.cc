// Writes to a shared table with three tags and a memo field on a disk that fails: every write,
// sync and lock of an append and of a replace fails in turn, once or for good, with the error a
// real disk gives. Whatever the moment, the operation reports the failure (never success), the
// table opens again, no other record changes, and whatever the index lost a reindex repairs.
#include <cerrno>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/faulty_file_system.h"
#include "common/reliability_figures.h"
#include "common/table_files.h"
#include "common/temp_dir.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "xbase/area/area_index.h"
#include "xbase/area/work_areas.h"
#include "xbase/cdx/cdx_error.h"
#include "xbase/core/date.h"
#include "xbase/core/text.h"

namespace morvento::xbase {
namespace {

using testing::Fault;
using testing::FaultKind;
using testing::FaultyFileSystem;
using testing::ReportFigures;

constexpr int kRecords = 150;  // enough keys that an insert may split a page
constexpr std::uint32_t kReplaced = 77;
const char* const kTags[] = {"NAME", "AMOUNT", "NAMEDAY"};

struct Row {
  std::string name;
  double amount = 0;
  Date day;
  std::string notes;
};

Row InitialRow(int i) {
  return {PadRight("P" + std::to_string(i * 37 % 1000), 10), i * 1.25,
          Date::FromCivil(2020, 1 + i % 12, 1 + i % 28),
          i % 3 == 0 ? "note " + std::to_string(i) : ""};
}

const Row kNewRow = {PadRight("P500", 10), 999.5, Date::FromCivil(2024, 6, 1),
                     "a memo long enough to take a block of its own in the memo file"};

void Store(WorkArea& area, const Row& row) {
  area.FieldPut("NAME", Value(row.name));
  area.FieldPut("AMOUNT", Value(row.amount));
  area.FieldPut("DAY", Value(row.day));
  area.FieldPut("NOTES", Value(row.notes));
}

Row Load(WorkArea& area, std::uint32_t record) {
  area.GoTo(record);
  return {area.FieldGet("NAME").text(), area.FieldGet("AMOUNT").number(),
          area.FieldGet("DAY").date(), area.FieldGet("NOTES").text()};
}

bool operator==(const Row& a, const Row& b) {
  return a.name == b.name && a.amount == b.amount && a.day == b.day && a.notes == b.notes;
}

struct Operation {
  const char* name;
  std::function<void(WorkArea&)> run;
  std::uint32_t record;  // the record it writes
};

const Operation kOperations[] = {
    {"append",
     [](WorkArea& area) {
       if (!area.AppendBlank()) throw std::runtime_error("append refused");
       Store(area, kNewRow);
       area.Unlock();
     },
     kRecords + 1},
    {"replace",
     [](WorkArea& area) {
       area.GoTo(kReplaced);
       if (!area.RLock()) throw std::runtime_error("lock refused");
       Store(area, kNewRow);
       area.Unlock();
     },
     kReplaced},
};

struct FaultPlan {
  FaultKind kind;
  int error_number;
};

const FaultPlan kPlans[] = {
    {FaultKind::kWrite, ENOSPC},
    {FaultKind::kWrite, EIO},
    {FaultKind::kSync, EIO},
    {FaultKind::kLock, ENOLCK},
};

class WriteFaultTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    pristine_ = new testing::TempDir();
    platform::NativeFileSystem fs;
    const platform::FixedClock clock({2024, 3, 15, 10, 30, 0});
    const std::string path = pristine_->File("PEOPLE.DBF");
    DbfTable::Create({fs, clock}, path,
                     {{"NAME", 'C', 10}, {"AMOUNT", 'N', 10, 2}, {"DAY", 'D'}, {"NOTES", 'M'}});
    WorkAreas areas({fs, clock});
    WorkArea& area = *areas.Use(path, "PEOPLE", ShareMode::kExclusive);
    for (int i = 1; i <= kRecords; ++i) {
      area.AppendBlank();
      Store(area, InitialRow(i));
    }
    area.IndexOn({"NAME", "NAME"});
    area.IndexOn({"AMOUNT", "AMOUNT"});
    area.IndexOn({"NAMEDAY", "NAME+DTOS(DAY)"});
    areas.CloseAll();
  }
  static void TearDownTestSuite() {
    delete pristine_;
    pristine_ = nullptr;
  }

  // A fresh copy of the pristine table in this case's own folder.
  std::string CopyTable(const testing::TempDir& dir) {
    return testing::CopyTableFiles(fs_, *pristine_, dir, "PEOPLE");
  }

  // Runs the operation on a copy of the table with the fault armed; answers whether it
  // reported a failure, and how many faults struck.
  bool RunWithFault(const Operation& operation, const std::string& path, const Fault& fault,
                    int& injected) {
    FaultyFileSystem faulty(fs_);
    faulty.Arm(fault);
    bool failed = false;
    {
      WorkAreas areas({faulty, clock_});
      try {
        WorkArea* area = areas.Use(path, "PEOPLE", ShareMode::kShared);
        if (area == nullptr) throw std::runtime_error("open refused");
        area->OrdSetFocus("NAMEDAY");
        operation.run(*area);
        areas.CloseAll();
      } catch (const std::exception&) {
        failed = true;
      }
      try {
        areas.CloseAll();  // a dead disk may refuse this too; the areas must still go
      } catch (const std::exception&) {
        failed = true;
      }
    }
    injected = faulty.faults_injected();
    return failed;
  }

  // The table after the fault, read through the machine's own file system.
  void CheckTable(const Operation& operation, const std::string& path, bool failed) {
    WorkAreas areas({fs_, clock_});
    WorkArea* area = nullptr;
    ASSERT_NO_THROW(area = areas.Use(path, "PEOPLE", ShareMode::kExclusive));
    ASSERT_NE(area, nullptr);
    ASSERT_GE(area->RecCount(), static_cast<std::uint32_t>(kRecords));
    for (int i = 1; i <= kRecords; ++i) {
      if (static_cast<std::uint32_t>(i) == operation.record) continue;
      if (!(Load(*area, i) == InitialRow(i))) {
        ++records_lost_;
        ADD_FAILURE() << "record " << i << " changed";
      }
    }
    if (!failed) {
      EXPECT_TRUE(Load(*area, operation.record) == kNewRow);
    }
    AreaIndex& index = *area->indexes().front();
    bool index_clean = true;
    for (const char* tag : kTags) {
      try {
        index_clean = index_clean && index.Verify(tag).empty();
      } catch (const CdxCorruption&) {
        index_clean = false;
      }
    }
    if (!failed) {
      EXPECT_TRUE(index_clean) << "a write that reported success left the index wrong";
    }
    area->Reindex();
    for (const char* tag : kTags) {
      for (const CdxFinding& finding : index.Verify(tag)) {
        ADD_FAILURE() << tag << " after reindex, offset " << finding.offset << ": " << finding.what;
      }
    }
  }

  platform::NativeFileSystem fs_;
  const platform::FixedClock clock_{{2024, 3, 16, 9, 0, 0}};
  static testing::TempDir* pristine_;
  int records_lost_ = 0;  // records other than the written one that changed
};

testing::TempDir* WriteFaultTest::pristine_ = nullptr;

TEST_F(WriteFaultTest, EveryFailingOperationReportsAndTheTableRecovers) {
  int total_injected = 0;
  int runs = 0;
  int runs_with_fault = 0;
  int reported = 0;
  for (const Operation& operation : kOperations) {
    for (const FaultPlan& plan : kPlans) {
      for (const bool sticky : {false, true}) {
        for (int nth = 1;; ++nth) {
          SCOPED_TRACE(std::string(operation.name) + ", " +
                       std::string(testing::FaultKindName(plan.kind)) + " " + std::to_string(nth) +
                       (sticky ? " and after" : "") + " fails with errno " +
                       std::to_string(plan.error_number));
          testing::TempDir dir;
          const std::string path = CopyTable(dir);
          int injected = 0;
          const bool failed =
              RunWithFault(operation, path, {plan.kind, nth, plan.error_number, sticky}, injected);
          total_injected += injected;
          ++runs;
          runs_with_fault += injected > 0;
          reported += injected > 0 && failed;
          if (injected > 0) {
            EXPECT_TRUE(failed) << "a failed " << testing::FaultKindName(plan.kind)
                                << " was reported as success";
          } else {
            EXPECT_FALSE(failed);
          }
          CheckTable(operation, path, failed);
          if (injected == 0 || HasFatalFailure()) break;  // the operation has fewer such calls
        }
      }
    }
  }
  ReportFigures("write faults", {{"runs", runs},
                                 {"runs with a fault", runs_with_fault},
                                 {"faults injected", total_injected},
                                 {"failures reported", reported},
                                 {"records lost", records_lost_}});
}

}  // namespace
}  // namespace morvento::xbase
