#include "xbase/area/record_key_source.h"

#include "xbase/area/area_index.h"

namespace morvento::xbase {

uint32_t RecordKeySource::RecordCount() { return index_.table().RefreshRecordCount(); }

std::optional<std::string> RecordKeySource::KeyOf(uint32_t record) {
  return index_.KeyOf(keys_, record);
}

}  // namespace morvento::xbase
