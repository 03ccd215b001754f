// The node codec: a leaf written by the other program decodes to the right keys and encodes
// back to the same bytes; damaged nodes give a corruption error naming the page.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "xbase/cdx/cdx_error.h"
#include "xbase/cdx/cdx_key.h"
#include "xbase/cdx/cdx_page.h"
#include "xbase/cdx/cdx_pager.h"

namespace morvento::xbase {
namespace {

using cdx::kPageSize;

constexpr CdxKeyFormat kIntegerKeys{4, cdx::kBinaryPad};

// The root leaf of an integer tag as a desktop database program wrote it: two keys, records 1
// and 2, one byte per entry (2 record bits, 3 + 3 count bits), attribute bit 0x04 set.
CdxPage ForeignLeaf() {
  CdxPage page{};
  const std::uint8_t header[] = {0x07, 0x00, 0x02, 0x00, 0xFF, 0xFF, 0xFF, 0xFF,
                                 0xFF, 0xFF, 0xFF, 0xFF, 0xE1, 0x01, 0x03, 0x00,
                                 0x00, 0x00, 0x07, 0x07, 0x02, 0x03, 0x03, 0x01};
  std::copy(std::begin(header), std::end(header), page.begin());
  page[24] = 0x01;  // record 1, nothing shared, nothing trimmed
  page[25] = 0x0E;  // record 2, 3 bytes shared with the key before
  const std::uint8_t keys[] = {0x02, 0x80, 0x00, 0x00, 0x01};
  std::copy(std::begin(keys), std::end(keys), page.end() - 5);
  return page;
}

TEST(CdxPageTest, ForeignLeafDecodesAndEncodesBackToTheSameBytes) {
  const CdxPage page = ForeignLeaf();
  const CdxNode node = DecodeNode(page, kIntegerKeys, "types.cdx", 2560);
  EXPECT_TRUE(node.leaf());
  EXPECT_TRUE(node.root());
  ASSERT_EQ(node.entries.size(), 2u);
  EXPECT_EQ(node.entries[0].key, EncodeIntegerKey(1));
  EXPECT_EQ(node.entries[0].record, 1u);
  EXPECT_EQ(node.entries[1].key, EncodeIntegerKey(2));
  EXPECT_EQ(node.entries[1].record, 2u);
  CdxPage again{};
  ASSERT_TRUE(EncodeNode(node, kIntegerKeys, again));
  EXPECT_EQ(again, page);
}

TEST(CdxPageTest, LeafRoundTripsTrailingPadsDuplicatesAndWideRecordNumbers) {
  constexpr CdxKeyFormat kText{12, cdx::kCharacterPad};
  CdxNode node;
  node.attributes = cdx::kAttributeLeaf;
  node.left = 1024;
  node.right = 4096;
  for (const auto& [text, record] : std::vector<std::pair<std::string, std::uint32_t>>{
           {"", 1}, {"ABC", 70000}, {"ABC", 70001}, {"ABCD  X", 5}, {"ZZZZZZZZZZZZ", 0xFFFFFF}}) {
    node.entries.push_back({EncodeCharacterKey(text, 12), record, 0});
  }
  CdxPage page{};
  ASSERT_TRUE(EncodeNode(node, kText, page));
  // 24-bit record numbers with 4 + 4 count bits need 4-byte entries.
  EXPECT_EQ(page[cdx::kLeafEntryBytes], 4);
  const CdxNode back = DecodeNode(page, kText, "t.cdx", 2048);
  ASSERT_EQ(back.entries.size(), node.entries.size());
  for (size_t i = 0; i < node.entries.size(); ++i) {
    EXPECT_EQ(back.entries[i].key, node.entries[i].key);
    EXPECT_EQ(back.entries[i].record, node.entries[i].record);
  }
  EXPECT_EQ(back.left, 1024u);
  EXPECT_EQ(back.right, 4096u);
}

// A record number of 32 bits beside two 3-bit counts needs a 5-byte entry, whose record field
// is 34 bits wide: a width over 32 is a writer's ordinary choice, the mask keeps the value.
TEST(CdxPageTest, RecordFieldWiderThan32BitsReadsBack) {
  CdxNode node;
  node.attributes = cdx::kAttributeLeaf;
  node.entries = {{EncodeIntegerKey(1), 7, 0}, {EncodeIntegerKey(2), 0xFFFFFFF0, 0}};
  CdxPage page{};
  ASSERT_TRUE(EncodeNode(node, kIntegerKeys, page));
  EXPECT_EQ(page[cdx::kLeafRecordBits], 34);
  EXPECT_EQ(page[cdx::kLeafEntryBytes], 5);
  const CdxNode back = DecodeNode(page, kIntegerKeys, "t.cdx", 2048);
  ASSERT_EQ(back.entries.size(), 2u);
  EXPECT_EQ(back.entries[1].record, 0xFFFFFFF0u);
}

// "00   !&  " then "00   !& E": the second key shares 7 bytes, not 8, as the first stores only
// 7 (its two blanks are a trailing count). Leaves written the other way still read.
TEST(CdxPageTest, SharedBytesNeverReachIntoThePreviousKeysTrailingBlanks) {
  constexpr CdxKeyFormat kText{9, cdx::kCharacterPad};
  CdxNode node;
  node.attributes = cdx::kAttributeLeaf | cdx::kAttributeRoot;
  node.entries = {{"00   !&  ", 1, 0}, {"00   !& E", 2, 0}};
  CdxPage page{};
  ASSERT_TRUE(EncodeNode(node, kText, page));
  // 9-byte keys: 4 + 4 count bits, 8 record bits, 2-byte entries.
  ASSERT_EQ(page[cdx::kLeafEntryBytes], 2);
  EXPECT_EQ(page[24 + 2], 2);     // record 2
  EXPECT_EQ(page[24 + 3], 0x07);  // 7 shared bytes, no trailing blank
  EXPECT_EQ(std::string(page.end() - 9, page.end()), " E00   !&");

  CdxPage foreign = page;  // the same keys with 8 shared bytes
  foreign[24 + 3] = 0x08;
  std::copy_n("\0E00   !&", 9, foreign.end() - 9);
  cdx::PutU16(&foreign[cdx::kLeafFree], cdx::GetU16(&page[cdx::kLeafFree]) + 1);
  for (const CdxPage* p : {&page, &foreign}) {
    const CdxNode back = DecodeNode(*p, kText, "cuotas.cdx", 1536);
    ASSERT_EQ(back.entries.size(), 2u);
    EXPECT_EQ(back.entries[0].key, "00   !&  ");
    EXPECT_EQ(back.entries[1].key, "00   !& E");
  }
}

TEST(CdxPageTest, KeysOrderAsTheirValues) {
  const double numbers[] = {-1e300, -2.5, -1, -0.0, 0, 1e-300, 1, 2, 2.5, 1e300};
  for (size_t i = 1; i < std::size(numbers); ++i) {
    EXPECT_LE(EncodeDoubleKey(numbers[i - 1]), EncodeDoubleKey(numbers[i])) << numbers[i];
    EXPECT_EQ(DecodeDoubleKey(EncodeDoubleKey(numbers[i])), numbers[i]);
  }
  EXPECT_EQ(EncodeDoubleKey(2.0), std::string("\xC0\0\0\0\0\0\0\0", 8));
  EXPECT_EQ(EncodeDoubleKey(2450269), std::string("\xC1\x42\xB1\xAE\x80\0\0\0", 8));
  EXPECT_EQ(EncodeIntegerKey(-1), std::string("\x7F\xFF\xFF\xFF", 4));
  EXPECT_LT(EncodeIntegerKey(-5), EncodeIntegerKey(3));
  EXPECT_EQ(EncodeKey(Value(), CdxKeyType::kDate, 9, true), std::string(9, '\0'));
  EXPECT_EQ(EncodeKey(Value("ab"), CdxKeyType::kCharacter, 4, true),
            "\x80"
            "ab ");
  EXPECT_THROW(EncodeKey(Value(1.0), CdxKeyType::kNumeric, 4, false), RuntimeError);
}

void SetLeafWidths(CdxPage& page, std::uint8_t record_bits, std::uint8_t dup_bits,
                   std::uint8_t trail_bits, std::uint8_t entry_bytes) {
  page[cdx::kLeafRecordBits] = record_bits;
  page[cdx::kLeafDupBits] = dup_bits;
  page[cdx::kLeafTrailBits] = trail_bits;
  page[cdx::kLeafEntryBytes] = entry_bytes;
}

TEST(CdxPageTest, DamagedNodesAreReportedWithTheirOffset) {
  struct Case {
    const char* name;
    std::function<void(CdxPage&)> damage;
    size_t size = kPageSize;
  };
  const Case cases[] = {
      {"key count beyond the page", [](CdxPage& p) { cdx::PutU16(&p[2], 500); }},
      {"entry size zero", [](CdxPage& p) { p[cdx::kLeafEntryBytes] = 0; }},
      {"bit widths over the entry", [](CdxPage& p) { p[cdx::kLeafRecordBits] = 9; }},
      // Widths that fill a whole 8-byte entry would shift a 64-bit value by 64.
      {"record field fills the entry", [](CdxPage& p) { SetLeafWidths(p, 64, 0, 0, 8); }},
      {"duplicate count wider than its mask", [](CdxPage& p) { SetLeafWidths(p, 8, 56, 0, 8); }},
      {"trailing count wider than its mask", [](CdxPage& p) { SetLeafWidths(p, 32, 1, 31, 8); }},
      {"no bit for the trailing count", [](CdxPage& p) { SetLeafWidths(p, 5, 3, 0, 1); }},
      {"first key claims shared bytes", [](CdxPage& p) { p[24] = 0x05; }},
      {"trailing count overruns the key", [](CdxPage& p) { p[25] = 0xFE; }},
      {"sibling off the page grid", [](CdxPage& p) { cdx::PutU32(&p[8], 0x1234); }},
      {"interior without entries",
       [](CdxPage& p) {
         cdx::PutU16(&p[0], 1);
         cdx::PutU16(&p[2], 0);
       }},
      {"interior child off the grid",
       [](CdxPage& p) {
         cdx::PutU16(&p[0], 1);
         cdx::PutU16(&p[2], 1);
         cdx::PutU32Be(&p[12 + 4 + 4], 0x300);
       }},
      {"truncated page", [](CdxPage&) {}, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CdxPage page = ForeignLeaf();
    c.damage(page);
    try {
      DecodeNode(std::span<const std::uint8_t>(page.data(), c.size), kIntegerKeys, "x.cdx", 2560);
      ADD_FAILURE() << "no error";
    } catch (const CdxCorruption& e) {
      EXPECT_EQ(e.offset(), 2560u);
      EXPECT_EQ(e.file(), "x.cdx");
    }
  }
}

// What one leaf of these entries takes, counted byte by byte: the entry size the largest
// record number needs, and per key the bytes neither shared with the previous key's stored
// bytes nor trailing pad.
size_t LeafBytesByHand(const std::vector<CdxEntry>& entries, const CdxKeyFormat& format) {
  std::uint32_t max_record = 0;
  size_t key_bytes = 0;
  std::string previous_stored;
  for (const CdxEntry& e : entries) {
    max_record = std::max(max_record, e.record);
    size_t trail = 0;
    while (trail < e.key.size() && e.key[e.key.size() - 1 - trail] == format.pad) ++trail;
    size_t dup = 0;
    while (dup < previous_stored.size() && dup + trail < e.key.size() &&
           e.key[dup] == previous_stored[dup]) {
      ++dup;
    }
    key_bytes += e.key.size() - dup - trail;
    previous_stored = e.key.substr(0, e.key.size() - trail);
  }
  const unsigned count_bits = std::bit_width(format.key_length);
  const size_t entry_bytes = (std::bit_width(max_record) + 2 * count_bits + 7) / 8;
  return entries.size() * std::max<size_t>(entry_bytes, 1) + key_bytes;
}

// Leaves grown one key at a time until they overflow: the packed size, the fit checks (whole
// and split in two anywhere) and the encoder's refusal agree with the count by hand at every
// size, and every page that is written reads back.
TEST(CdxPageTest, LeafFitsExactlyAsPacked) {
  struct Case {
    const char* name;
    CdxKeyFormat format;
    std::function<std::string(std::uint32_t)> key;
  };
  const auto text = [](std::uint16_t length, std::string body) {
    body.resize(length, ' ');
    return body;
  };
  const Case cases[] = {
      {"names with shared prefixes and long pads",
       {30, cdx::kCharacterPad},
       [&](std::uint32_t i) { return text(30, "CUSTOMER " + std::to_string(1000 + i * 7 % 900)); }},
      {"keys differing past the eighth byte",
       {20, cdx::kCharacterPad},
       [&](std::uint32_t i) {
         return text(20, "ABCDEFGHIJ\xE1" + std::string(i % 5, '\xF1') + std::to_string(i));
       }},
      {"nine-byte keys, some all pad",
       {9, cdx::kCharacterPad},
       [&](std::uint32_t i) {
         return i % 4 == 0 ? text(9, "") : text(9, "00 !& " + std::to_string(i));
       }},
      {"binary keys ending in zero bytes",
       {8, cdx::kBinaryPad},
       [](std::uint32_t i) { return EncodeDoubleKey(i * 0.25); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<CdxEntry> entries;
    for (std::uint32_t i = 1;; ++i) {
      entries.push_back({c.key(i), i * 977, 0});
      std::sort(entries.begin(), entries.end(), [](const CdxEntry& a, const CdxEntry& b) {
        return CompareEntries(a.key, a.record, b.key, b.record) < 0;
      });
      const size_t bytes = LeafBytesByHand(entries, c.format);
      const bool fits = bytes <= cdx::kLeafArea;
      CdxNode node;
      node.attributes = cdx::kAttributeLeaf;
      node.entries = entries;
      CdxPage page{};
      ASSERT_EQ(EncodeNode(node, c.format, page), fits) << entries.size() << " keys";
      ASSERT_EQ(NodeFits(entries, true, c.format), fits) << entries.size() << " keys";
      for (size_t cut = 0; cut <= entries.size(); cut += 3) {
        const std::span<const CdxEntry> all(entries);
        ASSERT_EQ(NodesFitTogether(all.first(cut), all.subspan(cut), true, c.format), fits)
            << entries.size() << " keys cut at " << cut;
      }
      if (!fits) break;
      EXPECT_EQ(cdx::GetU16(page.data() + cdx::kLeafFree), cdx::kLeafArea - bytes);
      const CdxNode back = DecodeNode(page, c.format, "t.cdx", 1024);
      ASSERT_EQ(back.entries.size(), entries.size());
      for (size_t k = 0; k < entries.size(); ++k) {
        ASSERT_EQ(back.entries[k].key, entries[k].key) << k;
        ASSERT_EQ(back.entries[k].record, entries[k].record) << k;
      }
    }
    EXPECT_GT(entries.size(), 2u);
  }
}

TEST(CdxPageTest, NodeThatDoesNotFitIsRefused) {
  CdxNode node;
  node.attributes = cdx::kAttributeLeaf;
  for (std::uint32_t r = 1; r <= 60; ++r) node.entries.push_back({EncodeDoubleKey(r * 1.37), r, 0});
  CdxPage page{};
  EXPECT_FALSE(EncodeNode(node, CdxKeyFormat{8, cdx::kBinaryPad}, page));
  node.attributes = 0;
  node.entries.resize(InteriorCapacity(8) + 1, CdxEntry{std::string(8, 'x'), 1, 1024});
  EXPECT_FALSE(EncodeNode(node, CdxKeyFormat{8, cdx::kBinaryPad}, page));
}

}  // namespace
}  // namespace morvento::xbase
