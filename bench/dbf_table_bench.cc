// Speed of the table engine on a real file:
//   BM_SequentialScan   every record of a 1,000,000-record table read through a work area
//                       (records/s and bytes/s); BM_CatFile reads the same file with `cat`
//                       for comparison
//   BM_RandomReads      reads of records picked at random
//   BM_SharedAppends    appends in shared mode, each under the header lock and leaving its
//                       record locked, as a request appends
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>

#include "platform/clock.h"
#include "platform/command.h"
#include "platform/file_system.h"
#include "xbase/area/work_areas.h"
#include "xbase/dbf/dbf_table.h"

namespace {

using namespace morvento;

// A million records make the scan long enough to measure in milliseconds.
constexpr std::uint32_t kRecords = 1'000'000;

struct Fixture {
  platform::PosixFileSystem fs;
  // A fixed clock gives every table the same header date.
  platform::FixedClock clock{{2024, 1, 1}};
  std::string folder;
  std::string table;

  Fixture() {
    char pattern[] = "/tmp/morvento-bench-XXXXXX";
    folder = ::mkdtemp(pattern);
    table = folder + "/facturas.dbf";
    xbase::DbfTable::Create({fs, clock}, table,
                            {{"FCOD", 'C', 10},
                             {"CCOD", 'C', 6},
                             {"FECHA", 'D'},
                             {"TOTAL", 'N', 12, 2},
                             {"PAGADA", 'L'},
                             {"OBS", 'C', 40}});
    auto t = xbase::DbfTable::Open({fs, clock}, table, xbase::ShareMode::kExclusive);
    auto record = t->BlankRecord();
    // Fields set once, by position, outside the loop stay the same in every record; only FCOD (0)
    // and TOTAL (3) change, so i = 100 writes "100" and 37.
    t->PutValue(record, 1, xbase::Value("C00001"));
    t->PutValue(record, 2, xbase::Value(xbase::Date::FromCivil(2024, 5, 17)));
    t->PutValue(record, 5, xbase::Value("observaciones de la factura"));
    for (std::uint32_t i = 1; i <= kRecords; ++i) {
      t->PutValue(record, 0, xbase::Value(std::to_string(i)));
      t->PutValue(record, 3, xbase::Value(i * 0.37));
      t->AppendRecord(record);
    }
  }
  ~Fixture() { std::filesystem::remove_all(folder); }
};

// Built on the first call and shared by all four benchmarks, so the million appends are paid once.
Fixture& Shared() {
  static Fixture fixture;
  return fixture;
}

void BM_SequentialScan(benchmark::State& state) {
  Fixture& f = Shared();
  xbase::WorkAreas areas({f.fs, f.clock});
  xbase::WorkArea* area = areas.Use(f.table);
  const std::size_t record_length = area->table().record_length();
  for (auto _ : state) {
    double sum = 0;
    // TOTAL is summed so the field reads cannot be optimised away.
    for (area->GoTop(); !area->Eof(); area->Skip()) sum += area->FieldGet(3).number();
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
  state.SetBytesProcessed(state.iterations() * kRecords * record_length);
}
BENCHMARK(BM_SequentialScan)->Unit(benchmark::kMillisecond);

void BM_CatFile(benchmark::State& state) {
  Fixture& f = Shared();
  // The size counts the whole file, header included, so cat's bytes are slightly more than the
  // scan's records × length.
  const auto size = std::filesystem::file_size(f.table);
  for (auto _ : state) {
    auto result = platform::RunCommand({"cat", f.table});
    benchmark::DoNotOptimize(result.output.size());
  }
  state.SetBytesProcessed(state.iterations() * size);
}
BENCHMARK(BM_CatFile)->Unit(benchmark::kMillisecond);

void BM_RandomReads(benchmark::State& state) {
  Fixture& f = Shared();
  xbase::WorkAreas areas({f.fs, f.clock});
  xbase::WorkArea* area = areas.Use(f.table);
  std::mt19937 random(42);
  // Record numbers are 1-based, so the draw covers 1..kRecords.
  std::uniform_int_distribution<std::uint32_t> pick(1, kRecords);
  for (auto _ : state) {
    area->GoTo(pick(random));
    benchmark::DoNotOptimize(area->FieldGet(0));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RandomReads);

void BM_SharedAppends(benchmark::State& state) {
  Fixture& f = Shared();
  // A separate table, so the appends do not change the million-record file the other benchmarks
  // read.
  const std::string path = f.folder + "/appends.dbf";
  xbase::DbfTable::Create({f.fs, f.clock}, path, {{"FCOD", 'C', 10}, {"TOTAL", 'N', 12, 2}});
  xbase::WorkAreas areas({f.fs, f.clock});
  xbase::WorkArea* area = areas.Use(path);
  for (auto _ : state) {
    area->AppendBlank();
    area->FieldPut(0, xbase::Value("F1"));
    // Unlock releases what AppendBlank holds, so locks do not pile up across iterations.
    area->Unlock();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SharedAppends);

}  // namespace
