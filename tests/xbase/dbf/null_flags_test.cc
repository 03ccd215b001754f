// NULL values of a VFP table: each nullable field has a bit in the hidden _NullFlags field, in
// field order. Read and written through the work areas on a copy of a table another program
// made, and checked with the test-side reading of those bits (cdx_fixture_helper), which does
// not use the engine.
#include <algorithm>
#include <cstdint>
#include <filesystem>

#include <gtest/gtest.h>

#include "common/temp_dir.h"
#include "xbase/area/area_index.h"
#include "xbase/area/work_areas.h"
#include "xbase/cdx_fixture_helper.h"

namespace morvento::xbase {
namespace {

class NullFlagsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string fixtures = testing::FixturesDir();
    if (fixtures.empty()) GTEST_SKIP() << "shared fixtures absent: " << MORVENTO_FIXTURES;
    for (const char* name : {"customers.dbf", "customers.cdx"}) {
      std::filesystem::copy_file(fixtures + "/vfpx-samples-northwind/" + name, dir_.File(name));
    }
  }

  // Which records have the field NULL, read without the engine.
  std::vector<bool> Nulls(const char* field) const {
    const testing::FixtureTable table(path_);
    const testing::FixtureField& found = *table.Field(field);
    std::vector<bool> nulls;
    for (std::uint32_t r = 1; r <= table.record_count(); ++r) {
      nulls.push_back(table.IsNull(r, found));
    }
    return nulls;
  }

  testing::TempDir dir_;
  std::string path_ = dir_.File("customers.dbf");
  platform::PosixFileSystem fs_;
  platform::FixedClock clock_{{2024, 3, 15, 10, 30, 0}};
};

TEST_F(NullFlagsTest, NullsReadAsTheFlagsSay) {
  const std::vector<bool> nulls = Nulls("REGION");
  ASSERT_GT(std::count(nulls.begin(), nulls.end(), true), 0);
  ASSERT_GT(std::count(nulls.begin(), nulls.end(), false), 0);
  WorkAreas areas({fs_, clock_});
  WorkArea& area = *areas.Use(path_, {}, ShareMode::kShared, /*read_only=*/true);
  EXPECT_FALSE(area.FieldPos("_NullFlags")) << "the flags field is hidden";
  for (std::uint32_t r = 1; r <= nulls.size(); ++r) {
    area.GoTo(r);
    const Value region = area.FieldGet("REGION");
    EXPECT_EQ(region.is_nil(), nulls[r - 1]) << "record " << r;
    if (!region.is_nil()) {
      EXPECT_FALSE(area.FieldGet("CITY").is_nil());
    }
  }
}

// FAX, the ninth nullable field: its bit lies in the second byte of the flags.
TEST_F(NullFlagsTest, WritingNullSetsOnlyItsBitAndAValueClearsIt) {
  std::vector<bool> expected = Nulls("FAX");
  const std::vector<bool> before_regions = Nulls("REGION");
  const auto first_null = static_cast<std::uint32_t>(
      std::find(expected.begin(), expected.end(), true) - expected.begin() + 1);
  const auto first_value = static_cast<std::uint32_t>(
      std::find(expected.begin(), expected.end(), false) - expected.begin() + 1);
  const std::vector<std::uint8_t> before = testing::ReadWholeFile(path_);
  const std::vector<std::uint8_t> index_before = testing::ReadWholeFile(dir_.File("customers.cdx"));
  {
    WorkAreas areas({fs_, clock_});
    WorkArea& area = *areas.Use(path_, {}, ShareMode::kShared);
    area.GoTo(first_value);
    ASSERT_TRUE(area.RLock());
    const Value phone = area.FieldGet("PHONE");
    area.FieldPut("FAX", Value());
    area.Unlock();
    EXPECT_TRUE(area.FieldGet("FAX").is_nil());
    EXPECT_EQ(area.FieldGet("PHONE").text(), phone.text()) << "its neighbour keeps its value";
    area.GoTo(first_null);
    ASSERT_TRUE(area.RLock());
    area.FieldPut("FAX", Value("555-0100"));
    area.Unlock();
    EXPECT_EQ(area.FieldGet("FAX").text(), "555-0100" + std::string(16, ' '));
  }
  EXPECT_EQ(testing::ReadWholeFile(dir_.File("customers.cdx")), index_before)
      << "no tag keys FAX, so the index stays as it was";
  expected[first_value - 1] = true;
  expected[first_null - 1] = false;
  EXPECT_EQ(Nulls("FAX"), expected);
  EXPECT_EQ(Nulls("REGION"), before_regions) << "the bits beside it stay";
  // Nothing else moved: other records are byte for byte as they were.
  const std::vector<std::uint8_t> after = testing::ReadWholeFile(path_);
  ASSERT_EQ(after.size(), before.size());
  const testing::FixtureTable table(path_);
  const std::size_t header = 680, length = 271;  // this table's header and record lengths
  for (std::uint32_t r = 1; r <= table.record_count(); ++r) {
    if (r == first_null || r == first_value) continue;
    const auto at = before.begin() + header + (r - 1) * length;
    EXPECT_TRUE(std::equal(at, at + length, after.begin() + header + (r - 1) * length))
        << "record " << r;
  }
}

// REGION is keyed by the nullable tag REGION on UPPER(region): a NULL gives the tag's NULL key
// (all zero bytes, before every other key), a value its text key again.
TEST_F(NullFlagsTest, ANullInAKeyFieldGivesTheNullKey) {
  const std::vector<bool> nulls = Nulls("REGION");
  const auto first_null =
      static_cast<std::uint32_t>(std::find(nulls.begin(), nulls.end(), true) - nulls.begin() + 1);
  const auto first_value =
      static_cast<std::uint32_t>(std::find(nulls.begin(), nulls.end(), false) - nulls.begin() + 1);
  WorkAreas areas({fs_, clock_});
  WorkArea& area = *areas.Use(path_, {}, ShareMode::kShared);
  AreaIndex& index = *area.indexes().front();
  ASSERT_TRUE(area.OrdSetFocus("REGION"));
  // Keys of accented texts, upper-cased by their writer beyond ASCII, are findings already;
  // the writes must add none.
  const auto findings = [&](const char* tag) {
    std::vector<std::string> found;
    for (const CdxFinding& f : index.Verify(tag)) found.push_back(f.what);
    return found;
  };
  const auto region_findings = findings("REGION");
  const auto postal_findings = findings("POSTALCODE");
  area.GoTo(first_value);
  ASSERT_TRUE(area.RLock());
  area.FieldPut("REGION", Value());
  area.Unlock();
  area.GoTo(first_null);
  ASSERT_TRUE(area.RLock());
  area.FieldPut("REGION", Value("ZZ"));
  area.Unlock();
  EXPECT_EQ(findings("REGION"), region_findings);
  EXPECT_EQ(findings("POSTALCODE"), postal_findings);
  std::vector<std::uint32_t> order;
  for (area.GoTop(); !area.Eof(); area.Skip()) order.push_back(area.RecNo());
  ASSERT_EQ(order.size(), nulls.size());
  EXPECT_EQ(order.back(), first_null) << "ZZ sorts last";
  const auto null_keys = std::count(nulls.begin(), nulls.end(), true);
  EXPECT_NE(std::find(order.begin(), order.begin() + null_keys, first_value),
            order.begin() + null_keys)
      << "among the NULL keys, before every text";
}

}  // namespace
}  // namespace morvento::xbase
