/*
 * Builds the candidate-tag table: it creates CODE and NAME, appends five rows, deletes the fourth,
 * and indexes both fields. It then sets a bit in the CODE tag's header directly on disk. The tag's
 * header offset is read under an index read lock, and the byte is patched only after CloseAll,
 * when no work area has the file open.
 */
#include "xbase/candidate_table_helper.h"

#include <cstdint>
#include <fstream>
#include <stdexcept>

#include "xbase/area/area_index.h"
#include "xbase/area/work_areas.h"

namespace morvento::testing {

namespace {

// The options byte of a tag header, and its candidate bit, as the other program writes them.
constexpr std::uint32_t kTagOptionsOffset = 14;
// OR-ed into the options byte, so the byte's other bits are kept.
constexpr char kCandidateBit = 0x04;

// Reads one byte, ORs in the bit and writes it back at the same place. A single good() check at
// the end catches a failed open, seek, read or write.
void MarkCandidate(const std::string& index_path, std::uint32_t header_offset) {
  std::fstream file(index_path, std::ios::in | std::ios::out | std::ios::binary);
  file.seekg(header_offset + kTagOptionsOffset);
  char options = 0;
  file.get(options);
  file.seekp(header_offset + kTagOptionsOffset);
  file.put(static_cast<char>(options | kCandidateBit));
  if (!file.good()) throw std::runtime_error("cannot mark a candidate tag in " + index_path);
}

}  // namespace

std::string MakeCandidateTable(const xbase::TableContext& context, const std::string& path) {
  using xbase::Value;
  xbase::DbfTable::Create(context, path, {{"CODE", 'C', 3}, {"NAME", 'C', 8}});
  xbase::WorkAreas areas(context);
  xbase::WorkArea& area = *areas.Use(path, {}, xbase::ShareMode::kExclusive);
  for (const char* code : {"A10", "B20", "C30", "D40", "E50"}) {
    area.AppendBlank();
    area.FieldPut("CODE", Value(code));
    // Every NAME is the same, so the NAME tag holds duplicates and could not pass as candidate.
    area.FieldPut("NAME", Value("same"));
  }
  area.GoTo(4);
  area.Delete();
  area.IndexOn({"CODE", "CODE"});
  area.IndexOn({"NAME", "NAME"});
  xbase::AreaIndex& index = *area.indexes().front();
  const std::string index_path = index.path();
  std::uint32_t offset = 0;
  {
    // The lock object lives only inside this block, so it is gone before CloseAll.
    auto access = index.Lock(xbase::CdxLockKind::kRead);
    offset = index.FindTag("CODE")->header_offset();
  }
  areas.CloseAll();
  MarkCandidate(index_path, offset);
  return index_path;
}

}  // namespace morvento::testing
