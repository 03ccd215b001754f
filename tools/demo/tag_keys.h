// The keys of a tag computed from its key expression, record by record: the source the demo
// writer builds its tags from, and the source a checker compares a built tag against.
#ifndef MORVENTO_TOOLS_DEMO_TAG_KEYS_H_
#define MORVENTO_TOOLS_DEMO_TAG_KEYS_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "record_resolver.h"
#include "xbase/cdx_index.h"
#include "xbase/cdx_key_source.h"
#include "xbase/dbf_table.h"
#include "xbase/expr_expression.h"

namespace morvento::demo {

class TagKeys final : public xbase::CdxKeySource {
 public:
  // Compiles the key expression and works out the key's type and length from its shape
  // (a character key is as wide as the expression's result; numbers and dates take the 8-byte
  // form). Raises xbase::RuntimeError for an expression whose result size cannot be known.
  TagKeys(xbase::DbfTable& table, const std::string& key_expression, const platform::Clock& clock);

  xbase::CdxKeyType key_type() const { return key_type_; }
  std::uint16_t key_length() const { return key_length_; }

  std::uint32_t RecordCount() override { return table_.record_count(); }
  std::optional<std::string> KeyOf(std::uint32_t record) override;

  // Every record's entry, in record order.
  std::vector<xbase::CdxEntry> AllEntries();

 private:
  xbase::DbfTable& table_;
  RecordResolver resolver_;
  xbase::Expression expression_;
  xbase::CdxKeyType key_type_ = xbase::CdxKeyType::kCharacter;
  std::uint16_t key_length_ = 0;
  std::vector<std::uint8_t> buffer_;
};

}  // namespace morvento::demo

#endif  // MORVENTO_TOOLS_DEMO_TAG_KEYS_H_
