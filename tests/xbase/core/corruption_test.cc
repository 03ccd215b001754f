#include "xbase/core/corruption.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "xbase/cdx/cdx_error.h"
#include "xbase/cdx/cdx_page.h"
#include "xbase/cdx/cdx_pager.h"
#include "xbase/dbf/dbf_format.h"
#include "xbase/dbf/table_error.h"

namespace morvento::xbase {
namespace {

// A damaged table and a damaged index are caught as one type, each naming its file and the
// offset of the damage, each keeping the subcode of its own kind.
TEST(CorruptionTest, TableAndIndexDamageAreCaughtAsOneType) {
  const std::vector<std::uint8_t> short_header(10, 0);
  const CdxPage zero_page{};  // sibling pointers of 0 lie inside the file header
  struct Case {
    const char* name;
    std::function<void()> decode;
    const char* file;
    std::uint64_t offset;
    int subcode;
  };
  const Case cases[] = {
      {"table header", [&] { DbfHeaderLength(short_header, "t.dbf"); }, "t.dbf", 10, kTableCorrupt},
      {"index page", [&] { DecodeNode(zero_page, CdxKeyFormat{4}, "t.cdx", 1536); }, "t.cdx", 1536,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      c.decode();
      ADD_FAILURE() << "no error";
    } catch (const Corruption& e) {
      EXPECT_EQ(e.file(), c.file);
      EXPECT_EQ(e.offset(), c.offset);
      EXPECT_EQ(e.subcode(), c.subcode);
      EXPECT_EQ(e.subsystem(), "DBFCDX");
    }
  }
}

}  // namespace
}  // namespace morvento::xbase
