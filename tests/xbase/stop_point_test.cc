// Writers stopped at the named points of a write. A shared table with three tags and a memo
// field is open in a second process (the neighbour), which writes records before and after; in
// between, a forked writer appends, replaces, deletes, recalls or rewrites a memo and ends itself
// with SIGKILL the n-th time its write passes a point, for every point and every n its write
// reaches. After each stop the table must open, the neighbour must have written everything it
// meant to through the state the stop left, every record but the stopped one must hold its
// values, the stopped one its old or its new values, and a reindex must leave every tag clean.
// A write that passed the point fewer than n times ran to its end: then it must be in the table
// and in every tag with no reindex.
#include <signal.h>
#include <sys/wait.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/child_process.h"
#include "common/reliability_figures.h"
#include "common/stop_at_write_point.h"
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

constexpr int kRecords = 150;            // enough keys that a change may split or merge a page
constexpr std::uint32_t kTarget = 75;    // replaced, deleted, or given a longer memo
constexpr std::uint32_t kDeleted = 80;   // deleted in the table as it starts: recalled
constexpr std::uint32_t kWithMemo = 81;  // has a memo: rewritten shorter, in its own block
const char* const kTags[] = {"NAME", "AMOUNT", "NAMEDAY"};

struct Row {
  std::string id;
  std::string name;  // blank-padded to 10
  double amount = 0;
  Date day;
  std::string notes;
  bool deleted = false;

  bool operator==(const Row&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Row& row) {
  return out << "'" << row.id << "' '" << row.name << "' " << row.amount << " " << row.day.julian()
             << " '" << row.notes << "'" << (row.deleted ? " deleted" : "");
}

Row InitialRow(std::uint32_t i) {
  return {"I" + std::to_string(i),
          PadRight("P" + std::to_string(i * 37 % 1000), 10),
          i * 1.25,
          Date::FromCivil(2020, 1 + i % 12, 1 + i % 28),
          i % 3 == 0 ? "note " + std::to_string(i) : "",
          i == kDeleted};
}

// Values with keys far from the old ones in every tag, and a memo that needs blocks of its own.
Row ChangedRow(const Row& row) {
  Row changed = row;
  changed.name = PadRight("Z" + row.id, 10);
  changed.amount = -row.amount - 1000;
  changed.day = Date::FromCivil(2031, 12, 31);
  return changed;
}

const std::string kLongNotes(700, 'm');

Row Load(WorkArea& area, std::uint32_t record) {
  area.GoTo(record);
  return {RTrim(area.FieldGet("ID").text()), area.FieldGet("NAME").text(),
          area.FieldGet("AMOUNT").number(),  area.FieldGet("DAY").date(),
          area.FieldGet("NOTES").text(),     area.Deleted()};
}

void Store(WorkArea& area, const Row& row) {
  area.FieldPut("ID", Value(row.id));
  area.FieldPut("NAME", Value(row.name));
  area.FieldPut("AMOUNT", Value(row.amount));
  area.FieldPut("DAY", Value(row.day));
  area.FieldPut("NOTES", Value(row.notes));
}

void Replace(WorkArea& area, std::uint32_t record, const Row& row) {
  area.GoTo(record);
  if (!area.RLock()) throw std::runtime_error("lock of record " + std::to_string(record));
  Store(area, row);
  area.Unlock();
}

void Append(WorkArea& area, const Row& row) {
  if (!area.AppendBlank()) throw std::runtime_error("append refused");
  Store(area, row);
  area.Unlock();
}

// What the stopped writer does, and what the records it writes hold before and after.
struct Operation {
  const char* name;
  std::function<void(WorkArea&)> run;
  std::optional<std::uint32_t> record;  // none for the append
  Row after;
};

const Row kAppended = {
    "S-NEW", PadRight("P500", 10), 999.5, Date::FromCivil(2024, 6, 1), kLongNotes, false};

std::vector<Operation> Operations() {
  Row replaced = ChangedRow(InitialRow(kTarget));
  Row deleted = InitialRow(kTarget);
  deleted.deleted = true;
  Row recalled = InitialRow(kDeleted);
  recalled.deleted = false;
  Row memo_grown = InitialRow(kTarget);
  memo_grown.notes = kLongNotes;
  Row memo_in_place = InitialRow(kWithMemo);
  memo_in_place.notes = "short";
  const auto on_record = [](std::uint32_t record, std::function<void(WorkArea&)> change) {
    return [record, change](WorkArea& area) {
      area.GoTo(record);
      if (!area.RLock()) throw std::runtime_error("lock refused");
      change(area);
      area.Unlock();
    };
  };
  return {
      {"append", [](WorkArea& area) { Append(area, kAppended); }, std::nullopt, kAppended},
      {"replace", [replaced](WorkArea& area) { Replace(area, kTarget, replaced); }, kTarget,
       replaced},
      {"delete", on_record(kTarget, [](WorkArea& area) { area.Delete(); }), kTarget, deleted},
      {"recall", on_record(kDeleted, [](WorkArea& area) { area.Recall(); }), kDeleted, recalled},
      {"memo grown",
       on_record(kTarget, [](WorkArea& area) { area.FieldPut("NOTES", Value(kLongNotes)); }),
       kTarget, memo_grown},
      {"memo in place",
       on_record(kWithMemo, [](WorkArea& area) { area.FieldPut("NOTES", Value("short")); }),
       kWithMemo, memo_in_place},
  };
}

// What the neighbour writes before the stop and after it: appends, and replaces of records of
// its own choosing (never the stopped writer's).
struct NeighbourWrite {
  std::optional<std::uint32_t> record;  // none for an append
  Row row;
};

NeighbourWrite NeighbourReplace(std::uint32_t record, const std::string& mark) {
  Row row = ChangedRow(InitialRow(record));
  row.name = PadRight(mark + std::to_string(record), 10);
  return {record, row};
}

NeighbourWrite NeighbourAppend(const std::string& id, double amount) {
  return {std::nullopt, {id, PadRight(id, 10), amount, Date::FromCivil(2025, 2, 3), "n " + id}};
}

const std::vector<NeighbourWrite> kBefore = {NeighbourAppend("N-B1", 12.5),
                                             NeighbourReplace(10, "B"), NeighbourAppend("N-B2", -7),
                                             NeighbourReplace(kTarget + 1, "B")};
const std::vector<NeighbourWrite> kAfter = {
    NeighbourAppend("N-A1", 3), NeighbourReplace(20, "A"), NeighbourReplace(10, "C"),
    NeighbourAppend("N-A2", 4000.25), NeighbourReplace(kTarget - 1, "A")};

class StopPointTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    pristine_ = new testing::TempDir();
    platform::NativeFileSystem fs;
    const platform::FixedClock clock({2024, 3, 15, 10, 30, 0});
    const std::string path = pristine_->File("STOCK.DBF");
    DbfTable::Create(
        {fs, clock}, path,
        {{"ID", 'C', 12}, {"NAME", 'C', 10}, {"AMOUNT", 'N', 10, 2}, {"DAY", 'D'}, {"NOTES", 'M'}});
    WorkAreas areas({fs, clock});
    WorkArea& area = *areas.Use(path, "STOCK", ShareMode::kExclusive);
    for (std::uint32_t i = 1; i <= kRecords; ++i) {
      area.AppendBlank();
      Store(area, InitialRow(i));
      if (i == kDeleted) area.Delete();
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

  std::string CopyTable(const testing::TempDir& dir) {
    return testing::CopyTableFiles(fs_, *pristine_, dir, "STOCK");
  }

  // The neighbour: opens the table, writes kBefore, holds while the writer is stopped, then
  // writes kAfter through the same open (its cached pages and counts included).
  bool RunNeighbour(const std::string& path, const testing::HoldingChild::Hold& hold) {
    WorkAreas areas({fs_, clock_});
    WorkArea* area = areas.Use(path, "STOCK");
    if (area == nullptr) return false;
    area->OrdSetFocus("NAMEDAY");
    const auto write = [&](const std::vector<NeighbourWrite>& writes) {
      for (const NeighbourWrite& w : writes) {
        if (w.record) {
          Replace(*area, *w.record, w.row);
        } else {
          Append(*area, w.row);
        }
      }
    };
    write(kBefore);
    hold();
    write(kAfter);
    areas.CloseAll();
    return true;
  }

  // Runs the operation in a child that stops at the n-th pass of `point`; answers whether it
  // stopped there (false: the operation ran to its end).
  bool RunStopped(const Operation& operation, const std::string& path, WritePoint point, int nth) {
    std::fflush(nullptr);
    const pid_t writer = testing::SpawnChild([&] {
      testing::StopAtWritePoint stop(point, nth);
      TableContext context{fs_, clock_};
      context.watcher = &stop;
      WorkAreas areas(context);
      WorkArea* area = areas.Use(path, "STOCK");
      if (area == nullptr) return false;
      area->OrdSetFocus("NAME");
      operation.run(*area);
      areas.CloseAll();
      return true;
    });
    int status = 0;
    ::waitpid(writer, &status, 0);
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) return true;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the writer failed without being stopped, status " << status;
    return false;
  }

  // The records as they must be, by ID, with the neighbour's writes in.
  static std::map<std::string, Row> Expected() {
    std::map<std::string, Row> rows;
    for (std::uint32_t i = 1; i <= kRecords; ++i) rows[InitialRow(i).id] = InitialRow(i);
    for (const auto* writes : {&kBefore, &kAfter}) {
      for (const NeighbourWrite& w : *writes) {
        Row row = w.row;
        if (w.record) row.id = InitialRow(*w.record).id;
        rows[row.id] = row;
      }
    }
    return rows;
  }

  // Every tag's findings; a tag the verifier cannot walk counts as one.
  static std::vector<std::string> Findings(WorkArea& area) {
    std::vector<std::string> findings;
    AreaIndex& index = *area.indexes().front();
    for (const char* tag : kTags) {
      try {
        for (const CdxFinding& finding : index.Verify(tag)) findings.push_back(finding.what);
      } catch (const CdxCorruption& error) {
        findings.push_back(std::string(tag) + ": cannot be walked: " + error.what());
      }
    }
    return findings;
  }

  void CheckTable(const Operation& operation, const std::string& path, bool stopped) {
    WorkAreas areas({fs_, clock_});
    WorkArea* area = nullptr;
    ASSERT_NO_THROW(area = areas.Use(path, "STOCK")) << "the table does not open";
    ASSERT_NE(area, nullptr);
    std::map<std::string, Row> expected = Expected();
    const Row before = operation.record ? expected.at(InitialRow(*operation.record).id) : Row{};
    std::map<std::string, int> seen;
    int blank = 0;
    std::uint32_t written = operation.record.value_or(0);  // an append's is found below
    for (std::uint32_t record = 1; record <= area->RecCount(); ++record) {
      const Row found = Load(*area, record);
      ++records_checked_;
      if (found.id.empty()) {
        ++blank;  // only a stopped append leaves a record with no ID
        EXPECT_TRUE(stopped && !operation.record) << "record " << record << " is blank";
        written = record;
        continue;
      }
      ++seen[found.id];
      if (found.id == operation.after.id) {
        written = record;
        if (!(found == operation.after || (stopped && operation.record && found == before))) {
          ADD_FAILURE() << "the written record holds " << found << ", neither the old " << before
                        << " nor the new " << operation.after;
        }
        continue;
      }
      const auto wanted = expected.find(found.id);
      if (wanted == expected.end()) {
        ADD_FAILURE() << "record " << record << " holds " << found << ", which nobody wrote";
      } else if (!(found == wanted->second)) {
        ADD_FAILURE() << "record " << record << " holds " << found << " instead of "
                      << wanted->second;
        ++records_lost_;
      }
    }
    EXPECT_LE(blank, 1);
    expected[operation.after.id] = operation.after;
    for (const auto& [id, row] : expected) {
      const int times = seen.contains(id) ? seen.at(id) : 0;
      if (times == 1) continue;
      if (times == 0 && stopped && !operation.record && id == operation.after.id) continue;
      ADD_FAILURE() << id << " is in the table " << times << " times: " << row;
      if (times == 0) ++records_lost_;
    }
    const std::vector<std::string> findings = Findings(*area);
    if (!stopped) {
      EXPECT_EQ(findings, std::vector<std::string>{}) << "a write that ran to its end";
    }
    // A stop costs the index at most the stopped record's keys: the neighbour's writes after
    // it must not have spread the damage to the trees or to other records.
    const std::string own = ": record " + std::to_string(written) + " ";
    for (const std::string& finding : findings) {
      EXPECT_NE(finding.find(own), std::string::npos) << "not about the stopped write: " << finding;
    }
    findings_repaired_ += static_cast<int>(findings.size());
    ASSERT_TRUE(area->FLock());
    area->Reindex();
    area->Unlock();
    EXPECT_EQ(Findings(*area), std::vector<std::string>{})
        << "after a reindex; before it: " << ::testing::PrintToString(findings);
  }

  platform::NativeFileSystem fs_;
  const platform::FixedClock clock_{{2024, 3, 16, 9, 0, 0}};
  static testing::TempDir* pristine_;
  int records_checked_ = 0;
  int records_lost_ = 0;
  int findings_repaired_ = 0;
};

testing::TempDir* StopPointTest::pristine_ = nullptr;

TEST_F(StopPointTest, AStopAtAnyPointOfAWriteLosesNothingOfAnotherProcess) {
  int stops = 0;
  std::map<std::string, int> stops_by_point;
  for (const Operation& operation : Operations()) {
    for (const WritePoint point : kAllWritePoints) {
      for (int nth = 1;; ++nth) {
        SCOPED_TRACE(std::string(operation.name) + " stopped at pass " + std::to_string(nth) +
                     " of \"" + std::string(WritePointName(point)) + "\"");
        testing::TempDir dir;
        const std::string path = CopyTable(dir);
        testing::HoldingChild neighbour(
            [&](const testing::HoldingChild::Hold& hold) { return RunNeighbour(path, hold); });
        ASSERT_TRUE(neighbour.held()) << "the neighbour failed before the stop";
        const bool stopped = RunStopped(operation, path, point, nth);
        EXPECT_TRUE(neighbour.Release()) << "the neighbour failed after the stop";
        CheckTable(operation, path, stopped);
        if (HasFatalFailure()) return;
        if (!stopped) break;
        ++stops;
        ++stops_by_point[std::string(WritePointName(point))];
      }
    }
  }
  // Every point is passed by some operation, or the table above tests less than it says.
  for (const WritePoint point : kAllWritePoints) {
    EXPECT_GT(stops_by_point[std::string(WritePointName(point))], 0) << WritePointName(point);
  }
  testing::ReportFigures("stop points", {{"crashes survived", stops},
                                         {"records checked", records_checked_},
                                         {"index findings repaired", findings_repaired_},
                                         {"records lost", records_lost_}});
  EXPECT_EQ(records_lost_, 0);
}

}  // namespace
}  // namespace morvento::xbase
