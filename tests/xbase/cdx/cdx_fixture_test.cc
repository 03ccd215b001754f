// Every CDX made by other programs under the shared fixtures: each tag walks in strictly
// ascending order both ways, and where the key is a plain field (or UPPER of one) the walk
// equals the keys recomputed from the table, and a seek of every key finds its first record.
#include <cstdint>
#include <filesystem>
#include <map>

#include <gtest/gtest.h>

#include "platform/file_system.h"
#include "xbase/cdx/cdx_error.h"
#include "xbase/cdx/cdx_index.h"
#include "xbase/cdx_fixture_helper.h"
#include "xbase/core/text.h"

namespace morvento::xbase {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> FixtureIndexes() {
  std::vector<fs::path> found;
  const std::string dir = testing::FixturesDir();
  if (dir.empty()) return found;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    if (Upper(entry.path().extension().string()) == ".CDX") found.push_back(entry.path());
  }
  std::sort(found.begin(), found.end());
  return found;
}

fs::path TableBeside(const fs::path& index) {
  for (const auto& entry : fs::directory_iterator(index.parent_path())) {
    if (Upper(entry.path().stem().string()) == Upper(index.stem().string()) &&
        Upper(entry.path().extension().string()) == ".DBF") {
      return entry.path();
    }
  }
  return {};
}

std::unique_ptr<CdxIndex> OpenIndex(const std::string& path) {
  platform::PosixFileSystem files;
  return CdxIndex::Open(files.Open(path, platform::OpenMode::kReadOnly),
                        CdxIndex::Options{true, 7});
}

std::vector<CdxEntry> Walk(CdxTree& tree, bool backwards) {
  std::vector<CdxEntry> out;
  for (CdxPosition at = backwards ? tree.Last() : tree.First(); at.valid();
       at = backwards ? tree.Previous(at) : tree.Next(at)) {
    out.push_back(tree.At(at));
  }
  if (backwards) std::reverse(out.begin(), out.end());
  return out;
}

TEST(CdxFixtureTest, EveryTagWalksInOrderAndMatchesItsTable) {
  const auto indexes = FixtureIndexes();
  if (indexes.empty()) GTEST_SKIP() << "shared fixtures absent: " << MORVENTO_FIXTURES;
  int compared = 0;
  for (const fs::path& path : indexes) {
    SCOPED_TRACE(path.string());
    auto index = OpenIndex(path.string());
    auto access = index->Lock(CdxLockKind::kRead);
    ASSERT_FALSE(index->tags().empty());
    const fs::path table_path = TableBeside(path);
    std::optional<testing::FixtureTable> table;
    if (!table_path.empty()) table.emplace(table_path.string());
    for (const auto& tag : index->tags()) {
      SCOPED_TRACE(tag->name() + " = " + tag->header().key_expression());
      std::optional<testing::ExpectedTag> expected;
      if (table && !tag->header().has_for()) {
        expected = testing::RecomputeTag(*table, tag->header().key_expression(),
                                         tag->header().key_length(), tag->header().nullable());
      }
      // Character keys of a collating sequence are weights nobody can recompute.
      if (expected && !tag->header().collation().empty() &&
          expected->type == CdxKeyType::kCharacter) {
        expected.reset();
      }
      if (expected) tag->set_key_type(expected->type);
      // The one index without its table: its numeric tags are known from its documentation.
      if (table_path.empty() && tag->header().key_length() == 8) {
        tag->set_key_type(CdxKeyType::kNumeric);
      }
      const auto forward = Walk(tag->tree(), false);
      for (size_t i = 1; i < forward.size(); ++i) {
        ASSERT_LT(CompareEntries(forward[i - 1].key, forward[i - 1].record, forward[i].key,
                                 forward[i].record),
                  0)
            << "entry " << i;
      }
      ASSERT_EQ(Walk(tag->tree(), true).size(), forward.size());
      if (!expected) continue;
      ++compared;
      ASSERT_EQ(forward.size(), expected->entries.size());
      for (size_t i = 0; i < forward.size(); ++i) {
        ASSERT_EQ(forward[i].record, expected->entries[i].record) << "entry " << i;
        ASSERT_EQ(forward[i].key, expected->entries[i].key) << "entry " << i;
      }
      std::map<std::string, std::uint32_t> first_of_key;
      for (const CdxEntry& e : expected->entries) first_of_key.emplace(e.key, e.record);
      for (const auto& [key, record] : first_of_key) {
        const CdxPosition at = tag->tree().PrefixBound(key, false);
        ASSERT_TRUE(at.valid());
        EXPECT_EQ(tag->tree().At(at).record, record);
      }
    }
  }
  // Most tags of the fixture sets are plain fields; a reader that recognised none would pass
  // vacuously.
  EXPECT_GT(compared, 60);
}

TEST(CdxFixtureTest, NonBinaryCollationIsWalkedButNotSearched) {
  const std::string dir = testing::FixturesDir();
  if (dir.empty()) GTEST_SKIP() << "shared fixtures absent: " << MORVENTO_FIXTURES;
  auto index = OpenIndex(dir + "/vfpx-samples-pinyin/SavedCovLog.cdx");
  auto access = index->Lock(CdxLockKind::kRead);
  CdxTag* tag = index->FindTag("code");
  ASSERT_NE(tag, nullptr);
  EXPECT_EQ(tag->header().collation(), "PINYIN");
  EXPECT_FALSE(Walk(tag->tree(), false).empty());
  EXPECT_THROW(tag->RequireBinaryCollation(), RuntimeError);
  EXPECT_THROW(tag->Insert(std::string(tag->header().key_length(), 'A'), 1), RuntimeError);
  CdxTag* hits = index->FindTag("HITS");
  hits->set_key_type(CdxKeyType::kInteger);
  EXPECT_NO_THROW(hits->RequireBinaryCollation());
}

}  // namespace
}  // namespace morvento::xbase
