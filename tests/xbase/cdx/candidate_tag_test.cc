// Candidate tags hold each key once: a write that would give a second record a key the tag
// already holds is refused with a clean error before any byte of the table or its index
// changes, on a tag of ours marked candidate and on the candidate tag of a table made by
// another program. Writes that keep a key, or move it to a free one, go through.
#include <cstdint>
#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include "common/temp_dir.h"
#include "xbase/area/area_index.h"
#include "xbase/area/work_areas.h"
#include "xbase/candidate_table_helper.h"
#include "xbase/cdx_fixture_helper.h"

namespace morvento::xbase {
namespace {

// The first candidate tag of the area's production index; empty when it has none.
std::string CandidateTag(WorkArea& area) {
  AreaIndex& index = *area.indexes().front();
  auto access = index.Lock(CdxLockKind::kRead);
  for (const std::string& name : index.TagNames()) {
    if (index.FindTag(name)->header().candidate()) return name;
  }
  return "";
}

class CandidateTagTest : public ::testing::Test {
 protected:
  // A table `name`.dbf as MakeCandidateTable makes it.
  std::string MakeTable(const std::string& name) {
    const std::string path = dir_.File(name + ".dbf");
    testing::MakeCandidateTable({fs_, clock_}, path);
    return path;
  }

  WorkArea& Open(const std::string& path) { return *areas_.Use(path, {}, ShareMode::kShared); }

  static void ExpectEveryTagRight(WorkArea& area) {
    for (const std::string& tag : area.indexes().front()->ListTags()) {
      EXPECT_TRUE(area.indexes().front()->Verify(tag).empty()) << tag;
    }
  }

  testing::TempDir dir_;
  platform::PosixFileSystem fs_;
  platform::FixedClock clock_{{2024, 3, 15, 10, 30, 0}};
  WorkAreas areas_{{fs_, clock_}};
};

struct RefusedCase {
  const char* what;
  std::function<void(WorkArea&)> prepare;  // written before the files are compared
  std::function<void(WorkArea&)> write;    // must be refused
  bool unlocks;                            // the write ends in an unlock (or an append)
};

void Change(WorkArea& area, std::uint32_t record, const char* code) {
  area.GoTo(record);
  ASSERT_TRUE(area.RLock());
  area.FieldPut("CODE", Value(code));
}

TEST_F(CandidateTagTest, AWriteThatRepeatsAKeyIsRefusedBeforeAnythingIsWritten) {
  const RefusedCase cases[] = {
      {"a record takes another record's key", [](WorkArea& a) { Change(a, 2, "B20"); },
       [](WorkArea& a) {
         a.FieldPut("CODE", Value("A10"));
         a.Unlock();
       },
       true},
      {"a record takes the key of a deleted record", [](WorkArea& a) { Change(a, 1, "A10"); },
       [](WorkArea& a) {
         a.FieldPut("CODE", Value("D40"));
         a.Commit();
       },
       false},
      {"an appended record takes a key", [](WorkArea& a) { a.AppendBlank(); },
       [](WorkArea& a) {
         a.FieldPut("CODE", Value("E50"));
         a.Unlock();
       },
       true},
      {"a blank record is appended while a record has the blank key",
       [](WorkArea& a) {
         Change(a, 3, "");
         a.Unlock();
       },
       [](WorkArea& a) { a.AppendBlank(); }, true},
  };
  int number = 0;
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = MakeTable("Codes" + std::to_string(++number));
    const std::string index_path = dir_.File("Codes" + std::to_string(number) + ".cdx");
    WorkArea& area = Open(path);
    c.prepare(area);
    area.Flush();
    const std::uint32_t record = area.RecNo();
    const std::string stored = area.FieldGet("CODE").text();
    const auto table_before = testing::ReadWholeFile(path);
    const auto index_before = testing::ReadWholeFile(index_path);
    try {
      c.write(area);
      ADD_FAILURE() << "the write went through";
    } catch (const RuntimeError& error) {
      EXPECT_NE(std::string(error.what()).find("Duplicate key in a candidate index tag"),
                std::string::npos)
          << error.what();
    }
    EXPECT_EQ(testing::ReadWholeFile(path), table_before) << "the table changed";
    EXPECT_EQ(testing::ReadWholeFile(index_path), index_before) << "the index changed";
    // The area stays on its record and shows what the file holds; a refused unlock still
    // lets the lock go.
    EXPECT_EQ(area.RecNo(), record);
    EXPECT_EQ(area.FieldGet("CODE").text(), stored);
    EXPECT_EQ(area.table().IsRecordLocked(record), !c.unlocks);
    ExpectEveryTagRight(area);
    areas_.CloseAll();
  }
}

TEST_F(CandidateTagTest, KeptAndFreedKeysAreWritten) {
  WorkArea& area = Open(MakeTable("Codes"));
  area.GoTo(1);
  ASSERT_TRUE(area.RLock());
  area.FieldPut("CODE", Value("A10"));  // its own key
  area.FieldPut("NAME", Value("other"));
  area.Unlock();
  ASSERT_TRUE(area.RLock());
  area.FieldPut("CODE", Value("Z99"));  // frees A10 ...
  area.Unlock();
  area.GoTo(2);
  ASSERT_TRUE(area.RLock());
  area.FieldPut("CODE", Value("A10"));  // ... for record 2
  area.Unlock();
  area.AppendBlank();
  area.FieldPut("CODE", Value("F60"));
  area.Unlock();
  area.OrdSetFocus("CODE");
  std::vector<std::uint32_t> order;
  for (area.GoTop(); !area.Eof(); area.Skip()) order.push_back(area.RecNo());
  EXPECT_EQ(order, (std::vector<std::uint32_t>{2, 3, 4, 5, 6, 1}));
  ExpectEveryTagRight(area);
}

TEST(CandidateFixtureTest, TheCandidateTagOfAnotherProgramsTableRefusesARepeatedKey) {
  const std::string fixtures = testing::FixturesDir();
  if (fixtures.empty()) GTEST_SKIP() << "shared fixtures absent: " << MORVENTO_FIXTURES;
  testing::TempDir dir;
  for (const char* name : {"products.dbf", "products.cdx"}) {
    std::filesystem::copy_file(fixtures + "/vfpx-samples-data/" + name, dir.File(name));
  }
  platform::PosixFileSystem fs;
  platform::SystemClock clock;
  WorkAreas areas({fs, clock});
  WorkArea& area = *areas.Use(dir.File("products.dbf"), {}, ShareMode::kShared);
  const std::string tag = CandidateTag(area);
  ASSERT_FALSE(tag.empty()) << "products.cdx has a candidate tag on PRODUCT_ID";
  area.GoTo(1);
  const Value first = area.FieldGet("PRODUCT_ID");
  const auto table_before = testing::ReadWholeFile(dir.File("products.dbf"));
  const auto index_before = testing::ReadWholeFile(dir.File("products.cdx"));
  area.GoTo(2);
  ASSERT_TRUE(area.RLock());
  area.FieldPut("PRODUCT_ID", first);
  EXPECT_THROW(area.Unlock(), RuntimeError);
  EXPECT_EQ(testing::ReadWholeFile(dir.File("products.dbf")), table_before);
  EXPECT_EQ(testing::ReadWholeFile(dir.File("products.cdx")), index_before);

  ASSERT_TRUE(area.RLock());
  area.FieldPut("PRODUCT_ID", Value("  9999"));
  area.Unlock();
  ASSERT_TRUE(area.OrdSetFocus(tag));
  EXPECT_TRUE(area.Seek(Value("  9999")));
  EXPECT_EQ(area.RecNo(), 2u);
  EXPECT_TRUE(area.indexes().front()->Verify(tag).empty());
}

}  // namespace
}  // namespace morvento::xbase
