// Test-side reading of the tables beside the CDX fixtures: just enough of the DBF format to
// recompute the keys of tags whose expression is a field or UPPER(field), independent of the
// table engine, so that the index reader is checked against the data.
#ifndef MORVENTO_TESTS_XBASE_CDX_FIXTURE_HELPER_H_
#define MORVENTO_TESTS_XBASE_CDX_FIXTURE_HELPER_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "xbase/cdx/cdx_key.h"
#include "xbase/cdx/cdx_page.h"

namespace morvento::testing {

std::string FixturesDir();  // empty when the shared fixtures are absent
std::vector<std::uint8_t> ReadWholeFile(const std::string& path);

struct FixtureField {
  std::string name;
  char type = 'C';
  size_t offset = 0;
  size_t length = 0;
  int null_bit = -1;  // bit in _NullFlags, -1 when not nullable
};

class FixtureTable {
 public:
  explicit FixtureTable(const std::string& path);
  std::uint32_t record_count() const { return count_; }
  // The field named (case-insensitively) `name` or, for long names of database-bound tables,
  // whose 10-character name begins it.
  const FixtureField* Field(const std::string& name) const;
  std::string Raw(std::uint32_t record, const FixtureField& field) const;
  bool IsNull(std::uint32_t record, const FixtureField& field) const;

 private:
  std::vector<std::uint8_t> bytes_;
  std::vector<FixtureField> fields_;
  const FixtureField* null_flags_ = nullptr;
  std::uint32_t count_ = 0;
  size_t header_length_ = 0;
  size_t record_length_ = 0;
};

// The key type and the (record, key) entries of a tag whose key expression is `field` or
// `UPPER(field)`, in tag order; nullopt when the expression is anything else.
struct ExpectedTag {
  xbase::CdxKeyType type;
  std::vector<xbase::CdxEntry> entries;
};
std::optional<ExpectedTag> RecomputeTag(const FixtureTable& table, const std::string& expression,
                                        std::uint16_t key_length, bool nullable);

}  // namespace morvento::testing

#endif  // MORVENTO_TESTS_XBASE_CDX_FIXTURE_HELPER_H_
