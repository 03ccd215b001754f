// Where the keys of a tag come from: the table and the tag's key and FOR expressions. The
// index does not evaluate expressions itself; the work area that owns the table supplies this
// (the expression evaluator computes the key, the FOR condition decides whether there is one).
#ifndef MORVENTO_XBASE_CDX_CDX_KEY_SOURCE_H_
#define MORVENTO_XBASE_CDX_CDX_KEY_SOURCE_H_

#include <cstdint>
#include <optional>
#include <string>

namespace morvento::xbase {

class CdxKeySource {
 public:
  virtual ~CdxKeySource() = default;
  virtual std::uint32_t RecordCount() = 0;
  // The encoded key of the record (key length bytes), or nullopt when the record does not
  // satisfy the tag's FOR condition.
  virtual std::optional<std::string> KeyOf(std::uint32_t record) = 0;
};

}  // namespace morvento::xbase

#endif  // MORVENTO_XBASE_CDX_CDX_KEY_SOURCE_H_
