// CDX index speed: warm seeks, ordered scans and the index side of appends (one key into each
// of three tags per record), on an index opened exclusively and shared (with index locks and
// the change counter on every append).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <random>

#include "platform/file_system.h"
#include "xbase/cdx/cdx_index.h"

namespace morvento::xbase {
namespace {

// Rows put into the NAME tag when the index is built; appends in BM_AppendThreeTags number their
// records from kRecords + 1 onwards.
constexpr std::uint32_t kRecords = 50000;

class BenchDir {
 public:
  BenchDir() {
    char name[] = "/tmp/cdx_bench_XXXXXX";
    path_ = ::mkdtemp(name);
  }
  ~BenchDir() { std::filesystem::remove_all(path_); }
  std::string File(const char* name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Because 7919 shares no factor with 50000, n in 1..kRecords maps one-to-one onto 0..49999; for
// example n = 7 gives 55433 % 50000 = 5433, "CUSTOMER 5433". The width of 30 matches the NAME
// tag's key length.
std::string NameKey(std::uint32_t n) {
  return EncodeCharacterKey("CUSTOMER " + std::to_string(n * 7919 % kRecords), 30);
}

std::unique_ptr<CdxIndex> BuildIndex(const std::string& path, bool shared) {
  platform::PosixFileSystem files;
  auto index = CdxIndex::Create(files.Open(path, platform::OpenMode::kCreateNew), {shared, 5});
  // The access object keeps the write lock until the function returns, so all three tags are added
  // under one lock.
  auto access = index->Lock(CdxLockKind::kWrite);
  std::vector<CdxEntry> names;
  for (std::uint32_t r = 1; r <= kRecords; ++r) names.push_back({NameKey(r), r, 0});
  index->AddTag({"NAME", "name", "", 30}, names);
  // AMOUNT and DAY start with no keys and are filled only by appends.
  index->AddTag({"AMOUNT", "amount", "", 8, CdxKeyType::kNumeric}, {});
  index->AddTag({"DAY", "day", "", 8, CdxKeyType::kDate}, {});
  return index;
}

void BM_SeekWarm(benchmark::State& state) {
  BenchDir dir;
  auto index = BuildIndex(dir.File("seek.cdx"), true);
  // The read lock is held across the whole timing loop, so the seeks pay no locking cost.
  auto access = index->Lock(CdxLockKind::kRead);
  CdxTree& tree = index->FindTag("NAME")->tree();
  std::mt19937 random(1);
  for (auto _ : state) {
    // The draw covers 1..kRecords, so every sought key is one the build put into the tag.
    benchmark::DoNotOptimize(tree.PrefixBound(NameKey(1 + random() % kRecords), false));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SeekWarm);

void BM_OrderedScan(benchmark::State& state) {
  BenchDir dir;
  auto index = BuildIndex(dir.File("scan.cdx"), true);
  auto access = index->Lock(CdxLockKind::kRead);
  CdxTree& tree = index->FindTag("NAME")->tree();
  for (auto _ : state) {
    std::uint64_t keys = 0;
    // Each pass walks the whole NAME tag in key order and should count kRecords keys.
    for (CdxPosition at = tree.First(); at.valid(); at = tree.Next(at)) ++keys;
    benchmark::DoNotOptimize(keys);
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_OrderedScan);

// Arg 0: exclusive open (no locks); 1: shared (write lock and counter per append).
void BM_AppendThreeTags(benchmark::State& state) {
  BenchDir dir;
  auto index = BuildIndex(dir.File("append.cdx"), state.range(0) == 1);
  // Records above kRecords repeat NAME keys modulo kRecords, so appended names land beside
  // existing equal keys.
  std::uint32_t record = kRecords;
  for (auto _ : state) {
    ++record;
    // The lock is taken once per append, so in shared mode each iteration pays for one lock and
    // one MarkChanged.
    auto access = index->Lock(CdxLockKind::kWrite);
    index->FindTag("NAME")->Insert(NameKey(record), record);
    index->FindTag("AMOUNT")->Insert(EncodeDoubleKey(record % 977 * 1.25), record);
    index->FindTag("DAY")->Insert(EncodeDoubleKey(2460000 + record % 365), record);
    index->MarkChanged();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AppendThreeTags)->Arg(0)->Arg(1);

}  // namespace
}  // namespace morvento::xbase
