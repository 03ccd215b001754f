/*
 * Gives the verifier each record's key as the area index computes it, and the table's refreshed
 * record count.
 */
#include <cstdint>

#include "xbase/area/record_key_source.h"

#include "xbase/area/area_index.h"

namespace morvento::xbase {

std::uint32_t RecordKeySource::RecordCount() { return index_.table().RefreshRecordCount(); }

std::optional<std::string> RecordKeySource::KeyOf(std::uint32_t record) {
  return index_.KeyOf(keys_, record);
}

}  // namespace morvento::xbase
