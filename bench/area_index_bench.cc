// Appends through the work-area layer to a table with three tags (character, numeric, date):
// each append writes the record and puts one key into every tag, computed by the tags' key
// expressions. Exclusive (no locks) and shared (record, header and index locks, and the index
// change counter, on every write).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>

#include "platform/clock.h"
#include "platform/file_system.h"
#include "xbase/area/work_areas.h"

namespace morvento::xbase {
namespace {

class BenchDir {
 public:
  BenchDir() {
    char name[] = "/tmp/area_index_bench_XXXXXX";
    path_ = ::mkdtemp(name);
  }
  ~BenchDir() { std::filesystem::remove_all(path_); }
  std::string File(const char* name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

void BM_AppendThreeTags(benchmark::State& state) {
  const ShareMode mode = state.range(0) == 0 ? ShareMode::kExclusive : ShareMode::kShared;
  BenchDir dir;
  platform::PosixFileSystem files;
  platform::SystemClock clock;
  const std::string path = dir.File("moves.dbf");
  DbfTable::Create({files, clock}, path,
                   {{"NAME", 'C', 30}, {"AMOUNT", 'N', 12, 2}, {"DAY", 'D'}, {"NOTE", 'C', 40}});
  WorkAreas areas({files, clock});
  WorkArea& area = *areas.Use(path, {}, mode);
  area.IndexOn({"NAME", "NAME"});
  area.IndexOn({"AMOUNT", "AMOUNT"});
  area.IndexOn({"DAY", "DAY"});
  std::uint32_t n = 0;
  const Date first = Date::FromCivil(2020, 1, 1);
  for (auto _ : state) {
    ++n;
    area.AppendBlank();
    area.FieldPut("NAME", Value("CUSTOMER " + std::to_string(n * 7919 % 100000)));
    area.FieldPut("AMOUNT", Value(static_cast<double>(n * 31 % 10000) / 100));
    area.FieldPut("DAY", Value(first.AddDays(n % 3000)));
    area.Flush();
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel(mode == ShareMode::kExclusive ? "exclusive" : "shared");
}
BENCHMARK(BM_AppendThreeTags)->Arg(0)->Arg(1)->Iterations(20000);

}  // namespace
}  // namespace morvento::xbase
