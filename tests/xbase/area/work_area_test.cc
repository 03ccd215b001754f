/*
 * Runs the work area layer against a real table in a temporary directory. SetUp builds a
 * six-record table and closes it, so each test starts with a fresh open through the shared
 * WorkAreas set. The fixture's file system and fixed clock form the table context that WorkAreas
 * passes to every table it opens. Whether deleted records are hidden is set on WorkAreas, not on
 * one area, so it applies to every alias a test has open.
 */
#include <cstdint>

#include "xbase/area/work_area.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "common/temp_dir.h"
#include "xbase/area/work_areas.h"
#include "xbase/dbf/table_error.h"

namespace morvento::xbase {
namespace {

class WorkAreaTest : public ::testing::Test {
 protected:
  // Six records N = 1..6; records 2 and 5 are deleted.
  void SetUp() override {
    // NAME has width 6 and reads back padded to that width, so "R3" comes back as "R3    ".
    DbfTable::Create({fs_, clock_}, path_, {{"N", 'N', 3}, {"NAME", 'C', 6}, {"NOTE", 'M'}});
    // The exclusive open lets the loop write without record locks; the write test shows that a
    // shared open throws on an unlocked FieldPut.
    WorkArea& area = *areas_.Use(path_, {}, ShareMode::kExclusive);
    for (int i = 1; i <= 6; ++i) {
      area.AppendBlank();
      area.FieldPut("n", Value(i));
      // Field index 1 is NAME, so indices count from zero with N at 0.
      area.FieldPut(1, Value("R" + std::to_string(i)));
      if (i == 2 || i == 5) area.Delete();
    }
    // Closing releases the exclusive open; while it is held, other opens are refused (see the
    // network error test).
    areas_.CloseAll();
  }
  // An empty alias falls back to the upper-cased file stem, which is VENTAS here. No share mode is
  // passed, so the call's default applies.
  WorkArea& Open(std::string_view alias = {}) {
    WorkArea* area = areas_.Use(path_, alias);
    EXPECT_NE(area, nullptr);
    return *area;
  }
  std::vector<int> WalkForward(WorkArea& area) {
    std::vector<int> seen;
    // Only records the current filter and deleted switch let through are pushed. The loop ends on
    // the phantom record, so RecNo is left at RecCount + 1.
    for (area.GoTop(); !area.Eof(); area.Skip()) seen.push_back(static_cast<int>(area.RecNo()));
    return seen;
  }
  std::vector<int> WalkBackward(WorkArea& area) {
    std::vector<int> seen;
    // Skip(-1) from the first visible record sets Bof and leaves the area on that record.
    for (area.GoBottom(); !area.Bof(); area.Skip(-1))
      seen.push_back(static_cast<int>(area.RecNo()));
    return seen;
  }

  testing::TempDir dir_;
  platform::PosixFileSystem fs_;
  platform::FixedClock clock_{{2024, 3, 15, 10, 30, 0}};
  std::string path_ = dir_.File("Ventas.dbf");
  WorkAreas areas_{{fs_, clock_}};
};

TEST_F(WorkAreaTest, NavigationHonoursDeletedSwitchAndFilter) {
  struct Case {
    bool hide_deleted;
    bool even_filter;
    std::vector<int> forward;
  };
  // Example: with deleted records hidden and the even filter, records 2 and 5 drop out, and of 1,
  // 3, 4, 6 only 4 and 6 are even.
  const Case cases[] = {
      {false, false, {1, 2, 3, 4, 5, 6}},
      {true, false, {1, 3, 4, 6}},
      {false, true, {2, 4, 6}},
      {true, true, {4, 6}},
  };
  WorkArea& area = Open();
  // One area is reused across cases, so each case must either replace or clear the filter left by
  // the one before.
  for (const Case& c : cases) {
    areas_.SetDeletedHidden(c.hide_deleted);
    if (c.even_filter) {
      area.SetFilter([&] { return static_cast<int>(area.FieldGet("N").number()) % 2 == 0; });
    } else {
      area.ClearFilter();
    }
    EXPECT_EQ(WalkForward(area), c.forward);
    EXPECT_EQ(area.RecNo(), 7u) << "end of file is count + 1";
    const std::vector<int> backward(c.forward.rbegin(), c.forward.rend());
    EXPECT_EQ(WalkBackward(area), backward);
    EXPECT_EQ(area.RecNo(), static_cast<std::uint32_t>(c.forward.front())) << "bof stays on first";
    EXPECT_FALSE(area.Eof());
  }
}

TEST_F(WorkAreaTest, EdgesOfTheTable) {
  WorkArea& area = Open();
  areas_.SetDeletedHidden(true);
  area.GoTo(5);  // go to ignores visibility
  EXPECT_EQ(area.RecNo(), 5u);
  EXPECT_TRUE(area.Deleted());
  // Any target past the end lands on record RecCount + 1 = 7 with Eof set, not on 99.
  area.GoTo(99);
  EXPECT_TRUE(area.Eof());
  EXPECT_EQ(area.RecNo(), 7u);
  EXPECT_EQ(area.FieldGet("NAME").text(), "      ") << "the phantom record is blank";
  area.Skip(-1);
  EXPECT_EQ(area.RecNo(), 6u) << "skipping back from end of file reaches the last record";
  area.Skip(10);
  EXPECT_TRUE(area.Eof());
  // When the filter rejects every record, GoTop finds nothing and sets both Eof and Bof.
  area.SetFilter([] { return false; });
  area.GoTop();
  EXPECT_TRUE(area.Eof());
  EXPECT_TRUE(area.Bof());
}

TEST_F(WorkAreaTest, EmptyTable) {
  WorkArea& area = Open();
  ASSERT_TRUE(area.FLock());
  area.Zap();
  EXPECT_TRUE(area.Eof());
  EXPECT_TRUE(area.Bof());
  // With zero records, the phantom position is still RecCount + 1, which is 1.
  EXPECT_EQ(area.RecNo(), 1u);
  EXPECT_EQ(area.RecCount(), 0u);
  area.GoBottom();
  EXPECT_TRUE(area.Eof());
}

TEST_F(WorkAreaTest, LocateFindsAndContinues) {
  WorkArea& area = Open();
  areas_.SetDeletedHidden(true);
  const auto big = [&] { return area.FieldGet("N").number() >= 3; };
  // The first Locate starts from the top; record 3 is the first with N >= 3.
  EXPECT_TRUE(area.Locate(big));
  EXPECT_EQ(area.RecNo(), 3u);
  // Passing true resumes after the current record instead of restarting from the top.
  EXPECT_TRUE(area.Locate(big, /*continuing=*/true));
  EXPECT_EQ(area.RecNo(), 4u);
  EXPECT_TRUE(area.Locate(big, true));
  EXPECT_EQ(area.RecNo(), 6u) << "deleted record 5 is hidden";
  // A failed search leaves the area at end of file and clears Found.
  EXPECT_FALSE(area.Locate(big, true));
  EXPECT_TRUE(area.Eof());
  EXPECT_FALSE(area.Found());
}

TEST_F(WorkAreaTest, WritesNeedTheRecordLockAndReachTheFileOnMove) {
  WorkArea& area = Open("A");
  // Both aliases are in one process, yet the record lock held through A still makes B's LockRecord
  // fail.
  WorkArea& other = Open("B");  // a second open of the same table
  area.GoTo(3);
  EXPECT_THROW(area.FieldPut("NAME", Value("X")), TableError);
  EXPECT_THROW(area.Delete(), TableError);
  ASSERT_TRUE(area.RLock());
  EXPECT_FALSE(other.LockRecord(3));
  area.FieldPut("NAME", Value("CHANGE"));
  area.FieldPut("NOTE", Value("a memo"));
  other.GoTo(3);
  // A's edits stay in A's record buffer until A moves. The Skip below writes NAME and the memo to
  // the files.
  EXPECT_EQ(other.FieldGet("NAME").text(), "R3    ") << "not flushed before the move";
  area.Skip();
  other.GoTo(3);
  EXPECT_EQ(other.FieldGet("NAME").text(), "CHANGE");
  EXPECT_EQ(other.FieldGet("NOTE").text(), "a memo");
  EXPECT_THROW(area.FieldGet("NOPE"), TableError);
  EXPECT_THROW(area.FieldGet(9), TableError);
  Value out;
  // Alias and field lookups ignore case. A is now on record 4 after the Skip.
  EXPECT_TRUE(areas_.ReadAliasField("a", "name", out));
  EXPECT_EQ(out.text(), "R4    ");
  // An unknown alias or field answers false, whereas FieldGet on a bad name or index throws.
  EXPECT_FALSE(areas_.ReadAliasField("C", "NAME", out));
  EXPECT_FALSE(areas_.ReadAliasField("A", "NOPE", out));
}

TEST_F(WorkAreaTest, AppendBlankLocksTheNewRecordAndReleasesOthers) {
  WorkArea& area = Open();
  area.GoTo(1);
  ASSERT_TRUE(area.RLock());
  // Appending moves the area's lock from record 1 to the new record 7. That is why the FieldPut
  // below needs no RLock.
  ASSERT_TRUE(area.AppendBlank());
  EXPECT_EQ(area.RecNo(), 7u);
  EXPECT_FALSE(area.Eof());
  EXPECT_TRUE(area.table().IsRecordLocked(7));
  EXPECT_FALSE(area.table().IsRecordLocked(1));
  area.FieldPut("N", Value(70));
  area.Recall();
  area.Unlock();
  area.GoBottom();
  EXPECT_EQ(area.FieldGet("N").number(), 70);
}

TEST_F(WorkAreaTest, AliasesAndSelection) {
  // The default alias is the file stem in upper case, with the directory and extension dropped.
  EXPECT_EQ(WorkAreas::DefaultAlias("/x/y/renped.dbf"), "RENPED");
  WorkArea& first = Open();
  EXPECT_EQ(first.alias(), "VENTAS");
  EXPECT_EQ(first.number(), 1);
  WorkArea& second = Open("Ex");
  EXPECT_EQ(second.number(), 2);
  EXPECT_EQ(areas_.current_number(), 2);
  EXPECT_TRUE(areas_.IsOpen("ventas"));
  EXPECT_TRUE(areas_.Select("VeNtAs"));
  EXPECT_EQ(areas_.current(), &first);
  EXPECT_FALSE(areas_.Select("nothing"));
  EXPECT_EQ(areas_.current(), &first);
  // Alias clashes are checked without case, so "ex" collides with "Ex".
  EXPECT_THROW(areas_.Use(path_, "ex"), TableError) << "alias already in use";
  areas_.Close("VENTAS");
  EXPECT_FALSE(areas_.IsOpen("VENTAS"));
  EXPECT_EQ(Open("Third").number(), 1) << "the lowest free area is reused";
  // Area 5 is empty, so the lower-case current() gives null while Current() throws.
  areas_.Select(5);
  EXPECT_EQ(areas_.current(), nullptr);
  EXPECT_THROW(areas_.Current(), TableError);
  // Select(0) picks the lowest free area. Area 1 (Third) and area 2 (Ex) are taken, so it is 3.
  areas_.Select(0);
  EXPECT_EQ(areas_.current_number(), 3);
  areas_.CloseAll();
  EXPECT_FALSE(areas_.IsOpen("EX"));
}

TEST_F(WorkAreaTest, RefusedOpenSetsTheNetworkErrorFlag) {
  WorkArea* exclusive = areas_.Use(path_, "X", ShareMode::kExclusive);
  ASSERT_NE(exclusive, nullptr);
  EXPECT_FALSE(areas_.net_error());
  // A refused open returns null and sets the flag; it neither registers the alias nor changes the
  // selection.
  EXPECT_EQ(areas_.Use(path_, "Y"), nullptr);
  EXPECT_TRUE(areas_.net_error());
  EXPECT_FALSE(areas_.IsOpen("Y"));
  EXPECT_EQ(areas_.current(), exclusive) << "selection unchanged";
}

TEST_F(WorkAreaTest, RelationRepositionsTheChildOnEveryMove) {
  WorkArea& child = Open("CHILD");
  WorkArea& parent = Open("PARENT");
  // The callback runs after each move of the parent. Deleted records are visible here, so GoTop
  // gives 1 → child 6, Skip(2) gives 3 → child 4, and GoBottom gives 6 → child 1.
  parent.AddRelation([&] { child.GoTo(7 - parent.RecNo()); });
  parent.GoTop();
  EXPECT_EQ(child.RecNo(), 6u);
  parent.Skip(2);
  EXPECT_EQ(child.RecNo(), 4u);
  parent.GoBottom();
  EXPECT_EQ(child.RecNo(), 1u);
}

TEST_F(WorkAreaTest, ClosingOneAliasKeepsTheLocksOfAnother) {
  WorkArea& a = Open("A");
  Open("B");
  a.GoTo(2);
  ASSERT_TRUE(a.RLock());
  areas_.Close("B");
  // The child opens the table in its own process and tries to lock record 2. It exits with 1 if it
  // gets the lock, meaning A's lock was lost when B closed.
  const pid_t pid = ::fork();
  if (pid == 0) {
    platform::PosixFileSystem fs;
    WorkAreas areas({fs, clock_});
    WorkArea* area = areas.Use(path_);
    area->GoTo(2);
    ::_exit(area->RLock() ? 1 : 0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the lock was dropped";
}

TEST_F(WorkAreaTest, PackRemovesDeletedRecords) {
  WorkArea& area = Open();
  ASSERT_TRUE(area.FLock());
  // Pack drops deleted records 2 and 5 and renumbers 1, 3, 4, 6 as 1 to 4, so the last record now
  // holds R6.
  area.Pack();
  EXPECT_EQ(area.RecCount(), 4u);
  EXPECT_EQ(WalkForward(area), (std::vector<int>{1, 2, 3, 4}));
  area.GoBottom();
  EXPECT_EQ(area.FieldGet("NAME").text(), "R6    ");
}

}  // namespace
}  // namespace morvento::xbase
