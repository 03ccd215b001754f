// Moving through a tag as a work area does: seeks exact, soft and last, partial keys,
// descending tags walked backwards, and a cursor that keeps its place when another process
// changes the index under it.
#include <cstdint>

#include <gtest/gtest.h>

#include "common/temp_dir.h"
#include "platform/file_system.h"
#include "xbase/cdx/cdx_cursor.h"

namespace morvento::xbase {
namespace {

class CdxCursorTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    platform::PosixFileSystem files;
    index_ = CdxIndex::Create(files.Open(dir_.File("c.cdx"), platform::OpenMode::kCreateNew), {});
    access_.emplace(index_->Lock(CdxLockKind::kWrite));
    std::vector<CdxEntry> entries;
    const char* names[] = {"ALVAREZ", "BENITO", "BENITEZ", "CASTRO", "BENITO"};
    for (std::uint32_t r = 0; r < 5; ++r) {
      entries.push_back({EncodeCharacterKey(names[r], 8), r + 1, 0});
    }
    // Ascending order: ALVAREZ 1, BENITEZ 3, BENITO 2, BENITO 5, CASTRO 4.
    tag_ = &index_->AddTag({"NAME", "name", "", 8, CdxKeyType::kCharacter, GetParam()}, entries);
  }
  std::vector<std::uint32_t> Order(CdxCursor& cursor, bool forwards) {
    std::vector<std::uint32_t> out;
    for (bool ok = forwards ? cursor.GoTop() : cursor.GoBottom(); ok; ok = cursor.Skip(forwards)) {
      out.push_back(cursor.record());
    }
    return out;
  }
  std::vector<std::uint32_t> InOrder(std::vector<std::uint32_t> ascending) {
    if (GetParam()) std::reverse(ascending.begin(), ascending.end());
    return ascending;
  }

  testing::TempDir dir_;
  std::unique_ptr<CdxIndex> index_;
  std::optional<CdxIndex::Access> access_;
  CdxTag* tag_ = nullptr;
};

TEST_P(CdxCursorTest, WalksInIndexOrderBothWays) {
  CdxCursor cursor(*index_, *tag_);
  const auto forwards = Order(cursor, true);
  EXPECT_EQ(forwards, InOrder({1, 3, 2, 5, 4}));
  auto backwards = Order(cursor, false);
  std::reverse(backwards.begin(), backwards.end());
  EXPECT_EQ(backwards, forwards);
}

TEST_P(CdxCursorTest, SeeksExactSoftAndLast) {
  const bool descending = GetParam();
  struct Case {
    const char* key;
    bool soft;
    bool last;
    bool found;
    std::uint32_t ascending_record;   // where it stands on an ascending tag (0: at the end)
    std::uint32_t descending_record;  // and on a descending one
  };
  const Case cases[] = {
      {"BENITO", false, false, true, 2, 5}, {"BENITO", false, true, true, 5, 2},
      {"BENI", false, false, true, 3, 5},   {"BENI", false, true, true, 5, 3},
      {"BENJ", false, false, false, 0, 0},  {"BENJ", true, false, false, 4, 5},
      {"ZZZ", true, false, false, 0, 4},    {"A", true, false, true, 1, 1},
      {"AAA", true, false, false, 1, 0},    {"CASTRO  ", false, false, true, 4, 4},
  };
  CdxCursor cursor(*index_, *tag_);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + (c.soft ? " soft" : "") + (c.last ? " last" : ""));
    EXPECT_EQ(cursor.Seek(c.key, c.soft, c.last), c.found);
    const std::uint32_t want = descending ? c.descending_record : c.ascending_record;
    EXPECT_EQ(cursor.at_end(), want == 0);
    if (want != 0) EXPECT_EQ(cursor.record(), want);
  }
}

TEST_P(CdxCursorTest, KeepsItsPlaceWhenTheIndexChangesUnderIt) {
  CdxCursor cursor(*index_, *tag_);
  ASSERT_TRUE(cursor.Seek("BENITO", false));  // record 2 ascending, 5 descending
  const std::uint32_t standing = cursor.record();
  // Another writer removes the entry the cursor stands on and adds one beside it; the index
  // is then re-read (as after a moved change counter).
  ASSERT_TRUE(tag_->Remove(EncodeCharacterKey("BENITO", 8), standing));
  ASSERT_TRUE(tag_->Insert(EncodeCharacterKey("BENITA", 8), 9));
  index_->MarkChanged();
  access_.reset();
  {
    platform::PosixFileSystem files;
    auto other = CdxIndex::Open(files.Open(dir_.File("c.cdx"), platform::OpenMode::kReadWrite), {});
    auto write = other->Lock(CdxLockKind::kWrite);
    other->MarkChanged();  // only moves the counter
  }
  access_.emplace(index_->Lock(CdxLockKind::kRead));
  ASSERT_TRUE(cursor.Skip(true));
  // Ascending: after BENITO 2 came BENITO 5. Descending: after BENITO 5 came BENITO 2.
  EXPECT_EQ(cursor.record(), GetParam() ? 2u : 5u);
  ASSERT_TRUE(cursor.Skip(false));
  // Back one. Ascending: ALVAREZ 1, BENITA 9, BENITEZ 3, BENITO 5 ... gives BENITEZ 3.
  // Descending: CASTRO 4, BENITO 2 ... (BENITO 5 is gone) gives CASTRO 4.
  EXPECT_EQ(cursor.record(), GetParam() ? 4u : 3u);
}

INSTANTIATE_TEST_SUITE_P(Order, CdxCursorTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Descending" : "Ascending"; });

}  // namespace
}  // namespace morvento::xbase
