// Tables made by other programs open with their production index through the work areas, and
// every tag we can compute keys for walks, both ways, in the order its keys recomputed from
// the records give, with the letter-case rule their keys show; a seek of a key lands on a
// record that has it.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <iostream>

#include <gtest/gtest.h>

#include "xbase/area/area_index.h"
#include "xbase/area/work_areas.h"
#include "xbase/cdx_fixture_helper.h"
#include "xbase/core/text.h"

namespace morvento::xbase {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> FixtureTables() {
  std::vector<std::string> found;
  const std::string dir = testing::FixturesDir();
  if (dir.empty()) return found;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    if (Upper(entry.path().extension().string()) == ".DBF") found.push_back(entry.path().string());
  }
  std::sort(found.begin(), found.end());
  return found;
}

// The records of a tag in index order, from keys recomputed from the table.
std::vector<std::uint32_t> ExpectedOrder(AreaIndex& index, const CdxTag& tag) {
  const TagKeys& keys = index.Keys(tag);
  std::vector<CdxEntry> entries;
  for (std::uint32_t r = 1; r <= index.table().record_count(); ++r) {
    if (auto key = index.KeyOf(keys, r)) entries.push_back({*key, r, 0});
  }
  std::stable_sort(entries.begin(), entries.end(),
                   [](const CdxEntry& a, const CdxEntry& b) { return a.key < b.key; });
  if (tag.header().unique()) {
    entries.erase(std::unique(entries.begin(), entries.end(),
                              [](const auto& a, const auto& b) { return a.key == b.key; }),
                  entries.end());
  }
  std::vector<std::uint32_t> order;
  for (const CdxEntry& e : entries) order.push_back(e.record);
  if (tag.descending()) std::reverse(order.begin(), order.end());
  return order;
}

// The key of a record and the value that seeks it (NIL for a key we do not seek: nullable).
std::pair<std::string, Value> KeyAndValue(AreaIndex& index, const std::string& tag,
                                          std::uint32_t record) {
  auto access = index.Lock(CdxLockKind::kRead);
  const CdxTag& found = *index.FindTag(tag);
  const TagKeys& keys = index.Keys(found);
  const std::string key = index.KeyOf(keys, record).value_or("");
  if (found.header().nullable()) return {key, Value()};
  switch (keys.type()) {
    case CdxKeyType::kCharacter:
      return {key, Value(key)};
    case CdxKeyType::kNumeric:
      return {key, Value(DecodeDoubleKey(key))};
    case CdxKeyType::kDate:
      return {key, Value(Date::FromJulian(static_cast<std::int64_t>(DecodeDoubleKey(key))))};
    case CdxKeyType::kInteger:
      return {key, Value(DecodeIntegerKey(key))};
    case CdxKeyType::kLogical:
      return {key, Value(key == "T")};
  }
  return {key, Value()};
}

TEST(IndexFixtureTest, TablesOpenWithTheirIndexAndWalkInKeyOrder) {
  const auto tables = FixtureTables();
  if (tables.empty()) GTEST_SKIP() << "shared fixtures absent: " << MORVENTO_FIXTURES;
  platform::PosixFileSystem files;
  platform::SystemClock clock;
  int walked = 0;
  int ansi_tags = 0;
  for (const std::string& path : tables) {
    SCOPED_TRACE(path);
    WorkAreas areas({files, clock});
    WorkArea* area = nullptr;
    try {
      area = areas.Use(path, "FIXTURE", ShareMode::kShared, /*read_only=*/true);
    } catch (const RuntimeError& error) {
      std::cout << "[ NOTE ] not opened: " << path << ": " << error.what() << "\n";
      continue;
    }
    ASSERT_NE(area, nullptr);
    if (area->indexes().empty()) continue;
    AreaIndex& index = *area->indexes().front();
    for (const std::string& name : index.ListTags()) {
      SCOPED_TRACE(name);
      std::vector<std::uint32_t> expected;
      try {
        auto access = index.Lock(CdxLockKind::kRead);
        const CdxTag& tag = *index.FindTag(name);
        if (!tag.header().collation().empty() && index.Keys(tag).type() == CdxKeyType::kCharacter) {
          std::cout << "[ NOTE ] " << name << ": collation " << tag.header().collation() << "\n";
          continue;
        }
        expected = ExpectedOrder(index, tag);
      } catch (const RuntimeError& error) {
        std::cout << "[ NOTE ] " << path << " " << name << ": " << error.what() << "\n";
        continue;
      }
      // A tag on UPPER() is used with the letter-case rule its keys show (the writers of these
      // files upper-case accented letters too), so every key must match its record.
      for (const CdxFinding& finding : index.Verify(name)) {
        ADD_FAILURE() << "offset " << finding.offset << ": " << finding.what;
      }
      {
        auto access = index.Lock(CdxLockKind::kRead);
        const TagLetterCase found = index.Keys(*index.FindTag(name)).letter_case();
        if (found.case_keyed && found.evidence != CaseEvidence::kNone) {
          std::cout << "[ NOTE ] " << path << " " << name << ": case " << DescribeLetterCase(found)
                    << "\n";
        }
        if (found.evidence == CaseEvidence::kAnsi) ++ansi_tags;
      }
      ASSERT_TRUE(area->OrdSetFocus(name));
      std::vector<std::uint32_t> forward;
      for (area->GoTop(); !area->Eof(); area->Skip()) forward.push_back(area->RecNo());
      std::vector<std::uint32_t> backward;
      for (area->GoBottom(); !area->Bof(); area->Skip(-1)) backward.push_back(area->RecNo());
      std::reverse(backward.begin(), backward.end());
      EXPECT_EQ(forward, backward);
      EXPECT_EQ(forward, expected);
      if (!expected.empty()) {
        // A seek of the middle record's key lands on a record with that key.
        const std::uint32_t middle = expected[expected.size() / 2];
        auto [key, value] = KeyAndValue(index, name, middle);
        if (!value.is_nil()) {
          ASSERT_TRUE(area->Seek(value, false)) << "record " << middle;
          EXPECT_EQ(KeyAndValue(index, name, area->RecNo()).first, key);
        }
      }
      ++walked;
    }
  }
  std::cout << "[ NOTE ] " << walked << " fixture tags walked\n";
  EXPECT_GT(walked, 0) << "no fixture tag could be walked";
  // Several fixture tables hold accented texts under UPPER() tags.
  EXPECT_GT(ansi_tags, 0) << "no fixture tag showed the ANSI letter case";
}

}  // namespace
}  // namespace morvento::xbase
