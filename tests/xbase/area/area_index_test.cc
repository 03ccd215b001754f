// Index orders of a work area: tags created through the area, opened again with the table,
// selected by name or position, walked and sought; writes keep every tag right.
#include <cstdint>

#include <gtest/gtest.h>

#include "common/temp_dir.h"
#include "xbase/area/area_index.h"
#include "xbase/area/area_relation.h"
#include "xbase/area/work_areas.h"
#include "xbase/core/date.h"
#include "xbase/dbf/table_error.h"

namespace morvento::xbase {
namespace {

// One record to append; date goes through Stod to become the DAY value, and deleted marks the
// record after its fields are put.
struct Row {
  const char* code;
  double amount;
  const char* date;  // yyyymmdd
  bool deleted;
};

// Seven records; record 4 is deleted.
constexpr Row kRows[] = {
    {"B20", 5, "20240301", false},   {"A10", -2.5, "20231231", false},
    {"C30", 5, "20240115", false},   {"A11", 100, "20240301", true},
    {"B21", 0, "", false},           {"A10", 7, "20240210", false},
    {"D40", -30, "20230101", false},
};

class AreaIndexTest : public ::testing::Test {
 protected:
  // Fills the table in exclusive mode and creates seven tags in the production index. It then
  // closes every area, so each test reopens the files from disk.
  void SetUp() override {
    DbfTable::Create({fs_, clock_}, path_,
                     {{"CODE", 'C', 3}, {"AMOUNT", 'N', 8, 2}, {"DAY", 'D'}, {"NOTE", 'M'}});
    WorkArea& area = *areas_.Use(path_, {}, ShareMode::kExclusive);
    for (const Row& row : kRows) {
      area.AppendBlank();
      area.FieldPut("CODE", Value(row.code));
      area.FieldPut("AMOUNT", Value(row.amount));
      area.FieldPut("DAY", Value(Stod(row.date)));
      if (row.deleted) area.Delete();
    }
    // Tags take positions 1 to 7 in this order, CODE 1 through FIRSTS 7, and the name is stored
    // upper-cased, as OrdName later returns CODE.
    area.IndexOn({"Code", "CODE"});
    area.IndexOn({"AMOUNT", "AMOUNT"});
    area.IndexOn({"DAY", "DAY"});
    area.IndexOn({"MIX", "CODE+DTOS(DAY)"});
    // Only records with AMOUNT of at least 5 get a key here: records 1, 3, 4 and 6, giving the
    // order A10 (6), A11 (4), B20 (1), C30 (3).
    area.IndexOn({"BIGONES", "CODE", "AMOUNT>=5"});
    area.IndexOn({"DOWN", "AMOUNT", "", /*descending=*/true});
    // The unique tag keeps one key per CODE, held by the lowest record that has it, so the second
    // A10 (record 6) gets none.
    area.IndexOn({"FIRSTS", "CODE", "", false, /*unique=*/true});
    areas_.CloseAll();
  }

  // Shared by default, which is why the write tests take RLock before changing a record.
  WorkArea& Open(ShareMode mode = ShareMode::kShared) {
    WorkArea* area = areas_.Use(path_, {}, mode);
    EXPECT_NE(area, nullptr);
    return *area;
  }

  // Walks from GoTop until Eof in the focused order; the deleted switch and any filter decide
  // which records appear.
  static std::vector<int> Forward(WorkArea& area) {
    std::vector<int> seen;
    for (area.GoTop(); !area.Eof(); area.Skip()) seen.push_back(static_cast<int>(area.RecNo()));
    return seen;
  }
  static std::vector<int> Backward(WorkArea& area) {
    std::vector<int> seen;
    for (area.GoBottom(); !area.Bof(); area.Skip(-1)) {
      seen.push_back(static_cast<int>(area.RecNo()));
    }
    return seen;
  }

  testing::TempDir dir_;
  platform::PosixFileSystem fs_;
  platform::FixedClock clock_{{2024, 3, 15, 10, 30, 0}};
  std::string path_ = dir_.File("Moves.dbf");
  WorkAreas areas_{{fs_, clock_}};
};

TEST_F(AreaIndexTest, ProductionIndexOpensWithTheTableAndWalksEveryTagBothWays) {
  ASSERT_TRUE(fs_.Exists(dir_.File("Moves.cdx"))) << "named in the case of the table's extension";
  fs_.Rename(dir_.File("Moves.cdx"), dir_.File("MOVES.CDX"));  // found in any case
  WorkArea& area = Open();
  ASSERT_EQ(area.indexes().size(), 1u);
  EXPECT_EQ(area.OrdCount(), 7);
  EXPECT_EQ(area.OrdNumber(), 0) << "the table opens in natural order";
  struct Case {
    const char* tag;
    std::vector<int> order;
  };
  const Case cases[] = {
      {"code", {2, 6, 4, 1, 5, 3, 7}}, {"amount", {7, 2, 5, 1, 3, 6, 4}},
      {"DAY", {5, 7, 2, 3, 6, 1, 4}},  // the empty date first
      {"Mix", {2, 6, 4, 1, 5, 3, 7}},  {"bigones", {6, 4, 1, 3}},
      {"down", {4, 6, 3, 1, 5, 2, 7}},  // equal keys: higher record first
      {"firsts", {2, 4, 1, 5, 3, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    ASSERT_TRUE(area.OrdSetFocus(c.tag));
    EXPECT_EQ(Forward(area), c.order);
    EXPECT_EQ(Backward(area), std::vector<int>(c.order.rbegin(), c.order.rend()));
  }
  // Hiding deleted records drops record 4 from every walk, so CODE reads 2, 6, 1, 5, 3, 7.
  areas_.SetDeletedHidden(true);
  ASSERT_TRUE(area.OrdSetFocus("CODE"));
  EXPECT_EQ(Forward(area), (std::vector<int>{2, 6, 1, 5, 3, 7}));
  // With AMOUNT above 0 as well, only 6 (7), 1 (5) and 3 (5) remain in CODE order, so the backward
  // walk gives 3, 1, 6.
  area.SetFilter([&] { return area.FieldGet("AMOUNT").number() > 0; });
  EXPECT_EQ(Backward(area), (std::vector<int>{3, 1, 6}));
}

TEST_F(AreaIndexTest, OrdersBySelectionNameAndPosition) {
  WorkArea& area = Open();
  EXPECT_TRUE(area.OrdSetFocus(4));
  EXPECT_EQ(area.OrdName(), "MIX");
  EXPECT_EQ(area.OrdKey(), "CODE+DTOS(DAY)");
  EXPECT_EQ(area.OrdFor(), "");
  EXPECT_TRUE(area.OrdSetFocus("BigOnes"));
  EXPECT_EQ(area.OrdNumber(), 5);
  EXPECT_EQ(area.OrdFor(), "AMOUNT>=5");
  EXPECT_FALSE(area.OrdSetFocus("NOSUCH"));
  // Position 8 is past the seven tags, so it fails like an unknown name.
  EXPECT_FALSE(area.OrdSetFocus(8));
  EXPECT_EQ(area.OrdName(), "BIGONES") << "a failed selection changes nothing";
  area.GoTo(5);
  EXPECT_TRUE(area.OrdSetFocus(0));
  EXPECT_EQ(area.OrdName(), "");
  EXPECT_EQ(area.RecNo(), 5u) << "selecting an order does not move";
  // Seek needs a controlling order; with position 0 it throws TableError, while a key of the wrong
  // type throws RuntimeError instead.
  EXPECT_THROW(area.Seek(Value("A")), TableError) << "natural order has no keys";
}

TEST_F(AreaIndexTest, SeeksExactSoftLastAndByPrefix) {
  WorkArea& area = Open();
  struct Case {
    const char* tag;
    Value key;
    bool soft;
    bool last;
    bool found;
    // With seven records, Eof puts the record number one past the last, at 8.
    std::uint32_t record;  // 8: end of file
  };
  // With last set, the final match is taken: A10 ends at record 6 and the prefix A at A11, record
  // 4. A soft AMOUNT 6 lands on the next key, 7, held by record 6.
  const Case cases[] = {
      {"CODE", Value("A10"), false, false, true, 2},
      {"CODE", Value("A10"), false, true, true, 6},
      {"CODE", Value("A"), false, false, true, 2},  // a prefix finds the first key beginning so
      {"CODE", Value("A"), false, true, true, 4},
      {"CODE", Value("A12"), false, false, false, 8},
      {"CODE", Value("A12"), true, false, false, 1},  // soft: the next key, B20
      {"CODE", Value("Z"), true, false, false, 8},
      {"AMOUNT", Value(5), false, false, true, 1},
      {"AMOUNT", Value(6), true, false, false, 6},
      {"DAY", Value(Stod("20240301")), false, true, true, 4},
      {"DAY", Value(Date()), false, false, true, 5},
      {"MIX", Value("A1020240210"), false, false, true, 6},
      {"DOWN", Value(5), false, false, true, 3},  // descending: the higher record comes first
      {"DOWN", Value(6), true, false, false, 3},  // the next key downwards
      {"BIGONES", Value("A10"), false, false, true, 6},
  };
  for (const Case& c : cases) {
    // Only character keys are printed in the trace label; numeric and date keys show just the tag.
    SCOPED_TRACE(std::string(c.tag) + " " + (c.key.is_character() ? c.key.text() : ""));
    ASSERT_TRUE(area.OrdSetFocus(c.tag));
    EXPECT_EQ(area.Seek(c.key, c.soft, c.last), c.found);
    EXPECT_EQ(area.Found(), c.found);
    EXPECT_EQ(area.RecNo(), c.record);
    EXPECT_EQ(area.Eof(), c.record == 8);
  }
  area.OrdSetFocus("CODE");
  EXPECT_THROW(area.Seek(Value(10)), RuntimeError) << "a number is no key of a text tag";
}

TEST_F(AreaIndexTest, SoftSeekSwitchAndHiddenRecords) {
  WorkArea& area = Open();
  area.OrdSetFocus("CODE");
  EXPECT_FALSE(area.Seek(Value("A2")));
  EXPECT_TRUE(area.Eof());
  // The area-wide soft-seek switch acts like passing soft: A2 lands on B20, record 1.
  areas_.SetSoftSeek(true);
  EXPECT_FALSE(area.Seek(Value("A2")));
  EXPECT_EQ(area.RecNo(), 1u);
  areas_.SetSoftSeek(false);
  areas_.SetDeletedHidden(true);
  EXPECT_FALSE(area.Seek(Value("A11"))) << "the only A11 is deleted";
  EXPECT_TRUE(area.Eof());
  EXPECT_TRUE(area.Seek(Value("A"), false, /*last=*/true));
  EXPECT_EQ(area.RecNo(), 6u) << "the deleted last match is passed over";
  // With the filter only records 2 (-2.5) and 7 (-30) are visible. So A1 finds A10 at 2, and a
  // soft B2 skips B20, B21 and C30 to reach D40 at 7.
  area.SetFilter([&] { return area.FieldGet("AMOUNT").number() < 0; });
  EXPECT_TRUE(area.Seek(Value("A1")));
  EXPECT_EQ(area.RecNo(), 2u);
  EXPECT_FALSE(area.Seek(Value("B2"), true));
  EXPECT_EQ(area.RecNo(), 7u) << "soft: the next visible key";
}

// Record 3 becomes A00 with AMOUNT 1, a new record 8 takes A10 with 50, and record 2 is deleted
// but still walked, since hiding is off here.
TEST_F(AreaIndexTest, WritesThroughTheAreaKeepEveryTagRight) {
  WorkArea& area = Open();
  area.OrdSetFocus("CODE");
  area.GoTo(3);
  ASSERT_TRUE(area.RLock());
  area.FieldPut("CODE", Value("A00"));
  area.FieldPut("AMOUNT", Value(1));
  area.Skip();  // the write goes out, and the skip starts from the record's new place
  EXPECT_EQ(area.RecNo(), 2u);
  area.AppendBlank();
  area.FieldPut("CODE", Value("A10"));
  area.FieldPut("AMOUNT", Value(50));
  area.GoTo(2);
  ASSERT_TRUE(area.RLock());
  area.Delete();
  area.Unlock();
  // A00 now leads, then the three A10 records in record order 2, 6, 8; C30 is gone because record
  // 3 now holds A00.
  EXPECT_EQ(Forward(area), (std::vector<int>{3, 2, 6, 8, 4, 1, 5, 7}));
  area.OrdSetFocus("BIGONES");
  // Record 3 left BIGONES when its amount fell to 1; record 8 entered with 50.
  EXPECT_EQ(Forward(area), (std::vector<int>{6, 8, 4, 1}));
  area.OrdSetFocus("FIRSTS");
  // FIRSTS loses C30 and gains A00; the deleted record 2 still holds A10, so record 8 adds
  // nothing.
  EXPECT_EQ(Forward(area), (std::vector<int>{3, 2, 4, 1, 5, 7}));
  // Every tag of the production index must pass Verify with no findings after these writes.
  for (const std::string& tag : area.indexes()[0]->ListTags()) {
    EXPECT_TRUE(area.indexes()[0]->Verify(tag).empty()) << tag;
  }
}

TEST_F(AreaIndexTest, UniqueTagHandsTheKeyToTheNextRecordWhenItsHolderGoes) {
  WorkArea& area = Open();
  area.OrdSetFocus("FIRSTS");
  ASSERT_TRUE(area.Seek(Value("A10")));
  EXPECT_EQ(area.RecNo(), 2u);
  ASSERT_TRUE(area.RLock());
  area.FieldPut("CODE", Value("Q99"));
  area.Unlock();
  // The key passes to record 6, the next holder of A10, instead of leaving the unique tag without
  // it.
  ASSERT_TRUE(area.Seek(Value("A10")));
  EXPECT_EQ(area.RecNo(), 6u) << "record 6 holds A10 now";
  area.GoTo(2);
  ASSERT_TRUE(area.RLock());
  area.FieldPut("CODE", Value("A10"));
  area.Unlock();
  ASSERT_TRUE(area.Seek(Value("A10")));
  EXPECT_EQ(area.RecNo(), 2u) << "the lowest record holds the key again";
  EXPECT_TRUE(area.indexes()[0]->Verify("FIRSTS").empty());
}

TEST_F(AreaIndexTest, PackZapAndReindexRebuildTheTags) {
  WorkArea& area = Open(ShareMode::kExclusive);
  area.Pack();  // record 4 goes; 5, 6, 7 become 4, 5, 6
  area.OrdSetFocus("AMOUNT");
  // After the pack the amounts run -30 (6), -2.5 (2), 0 (4), 5 (1), 5 (3), 7 (5).
  EXPECT_EQ(Forward(area), (std::vector<int>{6, 2, 4, 1, 3, 5}));
  area.OrdSetFocus("FIRSTS");
  EXPECT_EQ(Forward(area), (std::vector<int>{2, 1, 4, 3, 6}));
  // Reindex rebuilds every tag and leaves the focused tag in focus.
  area.Reindex();
  EXPECT_EQ(area.OrdName(), "FIRSTS");
  EXPECT_EQ(Forward(area), (std::vector<int>{2, 1, 4, 3, 6}));
  area.OrdSetFocus(1);
  EXPECT_EQ(area.OrdName(), "CODE") << "rebuilt tags keep their positions";
  area.Zap();
  // Zap empties the table and every tag; the record appended afterwards is keyed and walked as
  // record 1.
  EXPECT_EQ(Forward(area), std::vector<int>{});
  area.AppendBlank();
  area.FieldPut("CODE", Value("X"));
  area.Flush();
  EXPECT_EQ(Forward(area), std::vector<int>{1});
  for (const std::string& tag : area.indexes()[0]->ListTags()) {
    EXPECT_TRUE(area.indexes()[0]->Verify(tag).empty()) << tag;
  }
}

TEST_F(AreaIndexTest, DeleteTagAndTagsInANamedFile) {
  WorkArea& area = Open(ShareMode::kExclusive);
  area.OrdSetFocus("DAY");
  // Deleting AMOUNT (position 2) moves DAY from 3 to 2; a second delete of the same name returns
  // false.
  EXPECT_TRUE(area.DeleteTag("amount"));
  EXPECT_FALSE(area.DeleteTag("amount"));
  EXPECT_EQ(area.OrdName(), "DAY");
  EXPECT_EQ(area.OrdNumber(), 2) << "the positions after the destroyed tag move up";
  const std::string extra = dir_.File("extra.cdx");
  // The tag made in a separate file comes after the six left in the production index, at position
  // 7, and takes focus.
  area.IndexOn({"NEG", "-AMOUNT"}, extra);
  EXPECT_EQ(area.OrdName(), "NEG");
  EXPECT_EQ(area.OrdNumber(), 7);
  // -AMOUNT sorts amounts high to low, but equal keys keep the lower record first, 1 before 3,
  // unlike the descending DOWN tag.
  EXPECT_EQ(Forward(area), (std::vector<int>{4, 6, 1, 3, 5, 2, 7}));
  area.DeleteTag("DAY");
  EXPECT_EQ(area.OrdNumber(), 6);
  areas_.CloseAll();
  WorkArea& again = Open();
  // Seven tags less AMOUNT and DAY leave five; extra.cdx has to be opened by hand.
  EXPECT_EQ(again.OrdCount(), 5) << "only the production index opens with the table";
  again.OpenIndex(extra);
  EXPECT_TRUE(again.OrdSetFocus("NEG"));
  EXPECT_EQ(Forward(again), (std::vector<int>{4, 6, 1, 3, 5, 2, 7}));
}

TEST_F(AreaIndexTest, RelationSeeksTheChildInItsControllingOrder) {
  const std::string parent_path = dir_.File("Parent.dbf");
  DbfTable::Create({fs_, clock_}, parent_path, {{"REF", 'C', 3}});
  WorkArea& parent = *areas_.Use(parent_path, {}, ShareMode::kExclusive);
  for (const char* ref : {"C30", "ZZZ", "A10"}) {
    parent.AppendBlank();
    parent.FieldPut("REF", Value(ref));
  }
  WorkArea& child = Open();
  child.OrdSetFocus("CODE");
  areas_.SetSoftSeek(true);  // a relation seeks exactly whatever the switch says
  // The relation seeks each parent REF in the child's CODE order as the parent moves. C30 finds
  // record 3, ZZZ leaves the child at end of file (8), and A10 finds record 2.
  parent.AddRelation(SeekRelation(parent, child, [&] { return parent.FieldGet("REF"); }));
  std::vector<std::pair<std::uint32_t, bool>> seen;
  for (parent.GoTop(); !parent.Eof(); parent.Skip())
    seen.emplace_back(child.RecNo(), child.Found());
  EXPECT_EQ(seen, (std::vector<std::pair<std::uint32_t, bool>>{{3, true}, {8, false}, {2, true}}));
  EXPECT_TRUE(child.Eof()) << "the parent at its end leaves the child at its end";
  EXPECT_FALSE(child.Found());
}

}  // namespace
}  // namespace morvento::xbase
