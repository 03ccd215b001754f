// The keys of a tag recomputed from the records of its table, for the verifier: what every
// record's key must be according to the tag's key and FOR expressions.
#ifndef MORVENTO_XBASE_AREA_RECORD_KEY_SOURCE_H_
#define MORVENTO_XBASE_AREA_RECORD_KEY_SOURCE_H_

#include <cstdint>

#include "xbase/area/tag_keys.h"
#include "xbase/cdx/cdx_key_source.h"

namespace morvento::xbase {

class AreaIndex;

class RecordKeySource final : public CdxKeySource {
 public:
  RecordKeySource(AreaIndex& index, const TagKeys& keys) : index_(index), keys_(keys) {}
  std::uint32_t RecordCount() override;
  std::optional<std::string> KeyOf(std::uint32_t record) override;

 private:
  AreaIndex& index_;
  const TagKeys& keys_;
};

}  // namespace morvento::xbase

#endif  // MORVENTO_XBASE_AREA_RECORD_KEY_SOURCE_H_
