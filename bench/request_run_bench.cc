// Whole runs of the program as a client sees them: start the process on a request file, wait
// for it to end. A value lookup, and browses with a filter over tables of 1,000 and 100,000
// records, on an installation written once before the runs.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/clock.h"
#include "platform/file_system.h"
#include "xbase/area_index.h"
#include "xbase/work_areas.h"

namespace {

using morvento::xbase::ShareMode;
using morvento::xbase::Value;

std::string Binary() { return std::string(MORVENTO_BINARY_DIR) + "/morvento"; }

void WriteTable(morvento::xbase::WorkAreas& areas, const std::string& path, int records) {
  auto* area = areas.Use(path, {}, ShareMode::kExclusive);
  char code[16];
  for (int i = 1; i <= records; ++i) {
    std::snprintf(code, sizeof code, "%07d", i);
    area->AppendBlank();
    area->FieldPut("ACOD", Value(code));
    area->FieldPut("ADES", Value("Tornillo hexagonal " + std::to_string(i % 97) + " mm"));
    area->FieldPut("APRECIO", Value(1.25 * (i % 1000)));
    area->FieldPut("ARUBRO", Value(i % 10 == 0 ? "FE" : "PL"));
  }
  area->IndexOn({"ArtCod", "ACOD", "", false, false});
  areas.CloseAll();
}

struct Installation {
  Installation() {
    folder = std::filesystem::temp_directory_path() /
             ("morvento-run-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder / "datos" / "Ventas");
    morvento::platform::PosixFileSystem fs;
    morvento::platform::SystemClock clock;
    morvento::xbase::TableContext context{fs, clock};
    const std::string ventas = (folder / "datos" / "Ventas").string();
    morvento::xbase::DbfTable::Create(
        context, (folder / "CLAVE.CFG").string(),
        {{"MAINPATH", 'C', 200}, {"SUCURSAL", 'C', 2}, {"PTOVTA", 'C', 4}, {"CNAMETEM", 'C', 8}});
    morvento::xbase::DbfTable::Create(context, ventas + "/FACTURAS.DBF", {{"FCOD", 'C', 8}});
    const std::vector<morvento::xbase::FieldSpec> fields = {
        {"ACOD", 'C', 7}, {"ADES", 'C', 40}, {"APRECIO", 'N', 12, 2}, {"ARUBRO", 'C', 2}};
    morvento::xbase::DbfTable::Create(context, ventas + "/ART1K.DBF", fields);
    morvento::xbase::DbfTable::Create(context, ventas + "/ART100K.DBF", fields);
    morvento::xbase::WorkAreas areas(context);
    auto* clave = areas.Use((folder / "CLAVE.CFG").string(), "CLAVE", ShareMode::kExclusive);
    clave->AppendBlank();
    clave->FieldPut("MAINPATH", Value((folder / "datos").string()));
    clave->FieldPut("SUCURSAL", Value("00"));
    clave->FieldPut("PTOVTA", Value("0001"));
    areas.CloseAll();
    WriteTable(areas, ventas + "/ART1K.DBF", 1000);
    WriteTable(areas, ventas + "/ART100K.DBF", 100000);
  }
  ~Installation() { std::filesystem::remove_all(folder); }
  std::filesystem::path folder;
};

Installation& Demo() {
  static Installation installation;
  return installation;
}

void RunRequest(benchmark::State& state, const std::string& request) {
  const std::filesystem::path folder = Demo().folder;
  std::ofstream(folder / "pos_bench.json", std::ios::binary | std::ios::trunc) << request;
  std::size_t answer_bytes = 0;
  for (auto _ : state) {
    pid_t pid = fork();
    if (pid == 0) {
      if (chdir(folder.c_str()) != 0) _exit(126);
      execl(Binary().c_str(), "morvento", "pos_bench.json", static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("run failed");
    answer_bytes = std::filesystem::file_size(folder / "res_bench.json");
  }
  state.counters["answer_bytes"] = static_cast<double>(answer_bytes);
  state.counters["runs_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_MedaValor(benchmark::State& state) {
  RunRequest(state, R"({"action": "medavalor", "folder": "Ventas", "table": "ART100K",)"
                    R"( "orden": "ArtCod", "fields": ["ADES", "APRECIO"], "find": "0054321",)"
                    R"( "lon": null})");
}

void BrowseFiltered(benchmark::State& state, const std::string& table) {
  RunRequest(state, R"({"action": "browse", "folder": "Ventas", "table": ")" + table +
                        R"(", "orden": "ArtCod", "fields": ["ACOD", "ADES", "APRECIO"],)"
                        R"( "filter": "ARUBRO = 'FE' .AND. APRECIO > 100"})");
}

void BM_Browse1K(benchmark::State& state) { BrowseFiltered(state, "ART1K"); }
void BM_Browse100K(benchmark::State& state) { BrowseFiltered(state, "ART100K"); }

BENCHMARK(BM_MedaValor)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Browse1K)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Browse100K)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
