// The B-tree against an ordered set over thousands of random inserts and removes, in real
// files, for short, long and binary keys; after every batch the walk in both directions equals
// the model and the verifier finds nothing, also after the file is opened again.
#include <cstdint>
#include <random>
#include <set>

#include <gtest/gtest.h>

#include "common/temp_dir.h"
#include "platform/file_system.h"
#include "xbase/cdx/cdx_index.h"
#include "xbase/cdx/cdx_verifier.h"

namespace morvento::xbase {
namespace {

using Model = std::set<std::pair<std::string, std::uint32_t>>;

// One tree shape: the key length and type, how many distinct key values the generator draws from,
// and the largest record number.
struct TreeCase {
  const char* name;
  std::uint16_t key_length;
  CdxKeyType type;
  int distinct_keys;         // few distinct keys give long runs of duplicates
  std::uint32_t max_record;  // large record numbers force wider leaf entries
};

// Numeric keys are centered on zero as n - distinct_keys / 2, so 4000 distinct keys run from -2000
// to 1999. Character keys scatter the insert order: for example, n 13 gives 13 * 7919 % 100003 =
// 2944, the text "K2944".
std::string MakeKey(const TreeCase& c, int n) {
  if (c.type == CdxKeyType::kNumeric) return EncodeDoubleKey(n - c.distinct_keys / 2);
  std::string text = "K" + std::to_string(n * 7919 % 100003);
  return EncodeCharacterKey(text, c.key_length);
}

std::unique_ptr<CdxIndex> OpenIn(const std::string& path, bool create) {
  platform::PosixFileSystem files;
  auto file =
      files.Open(path, create ? platform::OpenMode::kCreateNew : platform::OpenMode::kReadWrite);
  return create ? CdxIndex::Create(std::move(file), {}) : CdxIndex::Open(std::move(file), {});
}

// Compares both walk directions with the model, whose std::set order is the key's byte order and
// then the record. The backward walk is reversed first, and every verifier finding becomes a
// failure reporting its offset.
void ExpectMatches(CdxTag& tag, const Model& model) {
  std::vector<std::pair<std::string, std::uint32_t>> forward, backward;
  CdxTree& tree = tag.tree();
  for (CdxPosition at = tree.First(); at.valid(); at = tree.Next(at)) {
    forward.emplace_back(tree.At(at).key, tree.At(at).record);
  }
  for (CdxPosition at = tree.Last(); at.valid(); at = tree.Previous(at)) {
    backward.emplace_back(tree.At(at).key, tree.At(at).record);
  }
  std::reverse(backward.begin(), backward.end());
  ASSERT_EQ(forward, std::vector(model.begin(), model.end()));
  ASSERT_EQ(backward, forward);
  for (const CdxFinding& f : VerifyTag(tag, nullptr)) ADD_FAILURE() << f.offset << ": " << f.what;
}

class CdxTreeModelTest : public ::testing::TestWithParam<TreeCase> {};

TEST_P(CdxTreeModelTest, RandomInsertsAndRemovesMatchAnOrderedSet) {
  const TreeCase& c = GetParam();
  testing::TempDir dir;
  const std::string path = dir.File("model.cdx");
  auto index = OpenIn(path, true);
  Model model;
  std::mt19937 random(42);
  {
    auto access = index->Lock(CdxLockKind::kWrite);
    // The tag is added as "T" and looked up below as "t", then as "T" after the file is reopened.
    index->AddTag({"T", "k", "", c.key_length, c.type}, {});
  }
  for (int batch = 0; batch < 8; ++batch) {
    auto access = index->Lock(CdxLockKind::kWrite);
    CdxTag& tag = *index->FindTag("t");
    // Grow in the first batches, then shrink, so that splits and merges both happen.
    const int insert_weight = batch < 5 ? 3 : 1;
    for (int op = 0; op < 600; ++op) {
      // An empty model forces an insert. Otherwise random() % 4 below 3 inserts three times in
      // four during growth, and below 1 inserts once in four while shrinking.
      if (model.empty() || static_cast<int>(random() % 4) < insert_weight) {
        const std::string key = MakeKey(c, static_cast<int>(random() % c.distinct_keys));
        const std::uint32_t record = 1 + random() % c.max_record;
        // Inserting a pair that is already present must be refused, just as the set refuses it.
        EXPECT_EQ(tag.Insert(key, record), model.emplace(key, record).second);
      } else {
        auto it = model.begin();
        // Removes a uniformly chosen existing pair, which the tree must find.
        std::advance(it, random() % model.size());
        ASSERT_TRUE(tag.Remove(it->first, it->second));
        model.erase(it);
      }
    }
    // Removing a pair that the test expects to be absent must report false.
    EXPECT_FALSE(tag.Remove(std::string(c.key_length, '\x01'), 1));
    // After the five growth batches of 600 operations each, the root must no longer be a leaf.
    if (batch == 4) {
      EXPECT_FALSE(tag.tree().Node(tag.tree().root()).leaf()) << "the tree never split";
    }
    ExpectMatches(tag, model);
    index->MarkChanged();
  }
  // The first index object is destroyed before the file is opened again, so the comparison below
  // goes through a second object.
  index.reset();
  auto reopened = OpenIn(path, false);
  auto access = reopened->Lock(CdxLockKind::kRead);
  CdxTag& tag = *reopened->FindTag("T");
  // The reopened tag is given the case's key type before it is compared.
  tag.set_key_type(c.type);
  ExpectMatches(tag, model);
  // Remove everything: the tree shrinks back to an empty root leaf.
  for (const auto& [key, record] : model) ASSERT_TRUE(tag.Remove(key, record));
  EXPECT_EQ(tag.tree().First().valid(), false);
  EXPECT_TRUE(tag.tree().Node(tag.tree().root()).leaf());
  ExpectMatches(tag, {});
}

// Numeric's largest record number, 20,000,000, is above 2^24 = 16,777,216, so it needs 25 record
// bits. Duplicates draws from only 7 keys, with record numbers up to 100000.
INSTANTIATE_TEST_SUITE_P(
    Shapes, CdxTreeModelTest,
    ::testing::Values(TreeCase{"ShortCharacter", 6, CdxKeyType::kCharacter, 5000, 3000},
                      TreeCase{"LongCharacter", 60, CdxKeyType::kCharacter, 5000, 3000},
                      TreeCase{"Duplicates", 10, CdxKeyType::kCharacter, 7, 100000},
                      TreeCase{"Numeric", 8, CdxKeyType::kNumeric, 4000, 20000000}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CdxTreeTest, PrefixSeekFindsFirstAndLastOfAKeyGroup) {
  testing::TempDir dir;
  auto index = OpenIn(dir.File("seek.cdx"), true);
  auto access = index->Lock(CdxLockKind::kWrite);
  std::vector<CdxEntry> entries;
  // Records 1 to 5 follow name order, and BENITO holds records 3 and 4.
  const char* names[] = {"ALVAREZ", "BENITEZ", "BENITO", "BENITO", "CASTRO"};
  for (std::uint32_t r = 0; r < 5; ++r)
    entries.push_back({EncodeCharacterKey(names[r], 10), r + 1, 0});
  CdxTree& tree = index->AddTag({"NAME", "name", "", 10}, entries).tree();
  struct Case {
    const char* prefix;
    bool after;
    int record;  // 0: past the end
  };
  // With after false, the bound lands on the first key starting with the prefix or, as with BZ
  // giving CASTRO, the next key above it. With after true, it lands past the prefix's group:
  // BENITO after gives 5. Trailing blanks in "BENITO    " still give 3, D runs past the end, and
  // "" gives record 1.
  for (const Case& c : {Case{"BENI", false, 2}, Case{"BENITO", false, 3}, Case{"BENITO", true, 5},
                        Case{"BENITO    ", false, 3}, Case{"BZ", false, 5}, Case{"D", false, 0},
                        Case{"", false, 1}, Case{"A", true, 2}}) {
    SCOPED_TRACE(std::string(c.prefix) + (c.after ? " after" : ""));
    const CdxPosition at = tree.PrefixBound(c.prefix, c.after);
    if (c.record == 0) {
      EXPECT_FALSE(at.valid());
    } else {
      ASSERT_TRUE(at.valid());
      EXPECT_EQ(tree.At(at).record, static_cast<std::uint32_t>(c.record));
    }
  }
}

}  // namespace
}  // namespace morvento::xbase
