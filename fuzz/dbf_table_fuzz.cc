// Feeds outside bytes to the DBF, FPT and DBT readers: header and field list, records, every
// field value and memo. Input layout: a 2-byte little-endian length n, then n bytes of DBF
// file, then the memo file, given both as FPT and as DBT (the table's version byte picks one).
// Damage must end in a TableError, never a crash or a read past the end.
#include <cstdint>
#include <string>
#include <vector>

#include "common/memory_file_system.h"
#include "platform/clock.h"
#include "platform/platform_error.h"
#include "xbase/core/runtime_error.h"
#include "xbase/dbf/dbf_table.h"

namespace {

void Write(morvento::platform::FileSystem& fs, const std::string& path, const std::uint8_t* data,
           size_t size) {
  auto file = fs.Open(path, morvento::platform::OpenMode::kCreateOrTruncate);
  file->WriteAt(0, {data, size});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const size_t dbf_size = std::min<size_t>(size - 2, data[0] | (data[1] << 8));
  // The files live in memory: millions of inputs leave the disk alone.
  morvento::testing::MemoryFileSystem fs;
  morvento::platform::FixedClock clock({2024, 1, 1});
  const std::string dbf = "/t.dbf";
  Write(fs, dbf, data + 2, dbf_size);
  Write(fs, "/t.fpt", data + 2 + dbf_size, size - 2 - dbf_size);
  Write(fs, "/t.dbt", data + 2 + dbf_size, size - 2 - dbf_size);
  try {
    auto table = morvento::xbase::DbfTable::Open({fs, clock}, dbf,
                                                 morvento::xbase::ShareMode::kShared, true);
    if (table == nullptr) return 0;
    std::vector<std::uint8_t> record(table->record_length());
    const std::uint32_t count = std::min<std::uint32_t>(table->record_count(), 64);
    for (std::uint32_t n = 1; n <= count; ++n) {
      table->ReadRecord(n, record);
      for (size_t i = 0; i < table->fields().size(); ++i) {
        try {
          (void)table->GetValue(record, i);
        } catch (const morvento::xbase::RuntimeError&) {
          // a damaged value: the next field is still read
        }
      }
    }
  } catch (const morvento::xbase::RuntimeError&) {
  } catch (const morvento::platform::PlatformError&) {
  }
  return 0;
}
