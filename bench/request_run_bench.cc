// Whole runs of the program as a client sees them: start the process on a request file, wait
// for it to end. A value lookup, and browses with a filter over tables of 1,000 and 100,000
// records, on an installation written once before the runs. Every run connects to MySQL at
// its start, so the installation's SQL side is on the test server (tools/mariadb.sh;
// MORVENTO_MYSQL_* set) and the times include the connection.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/ini_file.h"
#include "platform/whole_file.h"
#include "sql/connection_setup.h"
#include "xbase/area/area_index.h"
#include "xbase/area/work_areas.h"

namespace {

using morvento::xbase::ShareMode;
using morvento::xbase::Value;

// Builds an installation of xBase tables and a MySQL database once, then times whole runs of the
// program on request files against it. Installation writes three things before calling SetUpSql: a
// configuration table pointing at the data folder, a one-field FACTURAS table, and two article
// tables of 1,000 and 100,000 records indexed by ArtCod. RunRequest writes the request once and
// forks one program run per iteration in the installation folder. It fails the benchmark when a
// run exits badly or leaves an empty res_bench.json. The benchmarks differ only in the request
// they send.
std::string Binary() { return std::string(MORVENTO_BINARY_DIR) + "/morvento"; }

// Fills a freshly created table opened exclusively and creates the ArtCod index on ACOD after the
// last append, over all records at once. Record 42 gets code 0000042, description "Tornillo
// hexagonal 42 mm" and price 52.5.
void WriteTable(morvento::xbase::WorkAreas& areas, const std::string& path, int records) {
  auto* area = areas.Use(path, {}, ShareMode::kExclusive);
  char code[16];
  for (int i = 1; i <= records; ++i) {
    std::snprintf(code, sizeof code, "%07d", i);
    area->AppendBlank();
    area->FieldPut("ACOD", Value(code));
    area->FieldPut("ADES", Value("Tornillo hexagonal " + std::to_string(i % 97) + " mm"));
    area->FieldPut("APRECIO", Value(1.25 * (i % 1000)));
    // Every tenth record is in ARUBRO FE, all others in PL.
    area->FieldPut("ARUBRO", Value(i % 10 == 0 ? "FE" : "PL"));
  }
  area->IndexOn({"ArtCod", "ACOD", "", false, false});
  areas.CloseAll();
}

std::string Env(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : fallback;
}

// The SQL side of the installation: a data source in its own odbc.ini (passed on to the runs
// through ODBCINI), "Borvel.Ini" with the connection entry, the service account, and a database
// with the mirror list and the sales parameters. Answers what went wrong, "" when all is set.
std::string SetUpSql(const std::string& folder) {
  morvento::platform::NativeFileSystem files;
  if (std::getenv("MORVENTO_MYSQL_PORT") == nullptr) {
    return "MORVENTO_MYSQL_PORT is not set (start the server with tools/mariadb.sh)";
  }
  constexpr const char* kDatabase = "kmx_sql_runbench";
  const std::string port = Env("MORVENTO_MYSQL_PORT", ""),
                    host = Env("MORVENTO_MYSQL_HOST", "127.0.0.1");
  ::setenv("ODBCINI", (folder + "/odbc.ini").c_str(), 1);
  // ODBCINI now names this file in the process environment, so the forked runs inherit the Bench
  // data source written here.
  morvento::platform::IniFile sources =
      morvento::platform::IniFile::Load(files, folder + "/odbc.ini");
  sources.Set("Bench", "Driver", "MariaDB Unicode");
  sources.Set("Bench", "SERVER", host);
  sources.Set("Bench", "Port", port);
  sources.Set("Bench", "Charset", "latin1");
  sources.Save(files);
  morvento::platform::WriteWholeFile(files, folder + "/Borvel.Ini",
                                     "[Instalacion]\nClaveServicio=svc-Morvento-7\n[SQL_" +
                                         morvento::sql::GetUserName() + "]\nBench=" + host +
                                         ", , , " + kDatabase + ", 1, " + port + "\n");
  morvento::sql::SqlContext context = morvento::sql::MakeSqlContext(files, folder, folder);
  context.odbc_ini_path = folder + "/odbc.ini";
  const std::string root = Env("MORVENTO_MYSQL_USER", "root"),
                    password = Env("MORVENTO_MYSQL_PASSWORD", "");
  std::string error = morvento::sql::CreaUserFennicBorvel(context, "Bench", root, password);
  morvento::sql::SqlDataSource admin;
  admin.data_source_name = "Bench";
  admin.user = root;
  admin.password = password;
  admin.abort_on_errors = false;
  if (!admin.Connect()) return error.empty() ? "cannot connect as administrator" : error;
  const std::string db = kDatabase;
  // Dropped and created anew on every setup, so each bench process starts with exactly the two
  // tables below and one parameter row.
  admin.Execute("DROP DATABASE IF EXISTS " + db);
  admin.Execute("CREATE DATABASE " + db);
  admin.Execute("CREATE TABLE " + db +
                ".PRINCIPA_SQLCLONE (KeyId INT AUTO_INCREMENT PRIMARY KEY, SNombre VARCHAR(40),"
                " SKey VARCHAR(20))");
  admin.Execute("CREATE TABLE " + db +
                ".VENTAS_PARAMVE2 (KeyId INT AUTO_INCREMENT PRIMARY KEY, PMonoFacA DATE)");
  admin.Execute("INSERT INTO " + db + ".VENTAS_PARAMVE2 (PMonoFacA) VALUES ('2022-01-01')");
  return error;
}

struct Installation {
  Installation() {
    // The process id in the name keeps concurrent bench processes in separate folders.
    folder = std::filesystem::temp_directory_path() /
             ("morvento-run-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder / "datos" / "Ventas");
    morvento::platform::PosixFileSystem fs;
    morvento::platform::SystemClock clock;
    morvento::xbase::TableContext context{fs, clock};
    const std::string ventas = (folder / "datos" / "Ventas").string();
    // CLAVE.CFG and the three Ventas tables are created empty here and filled below through one
    // WorkAreas object.
    morvento::xbase::DbfTable::Create(
        context, (folder / "CLAVE.CFG").string(),
        {{"MAINPATH", 'C', 200}, {"SUCURSAL", 'C', 2}, {"PTOVTA", 'C', 4}, {"CNAMETEM", 'C', 8}});
    morvento::xbase::DbfTable::Create(context, ventas + "/FACTURAS.DBF", {{"FCOD", 'C', 8}});
    const std::vector<morvento::xbase::FieldDefinition> fields = {
        {"ACOD", 'C', 7}, {"ADES", 'C', 40}, {"APRECIO", 'N', 12, 2}, {"ARUBRO", 'C', 2}};
    morvento::xbase::DbfTable::Create(context, ventas + "/ART1K.DBF", fields);
    morvento::xbase::DbfTable::Create(context, ventas + "/ART100K.DBF", fields);
    morvento::xbase::WorkAreas areas(context);
    auto* clave = areas.Use((folder / "CLAVE.CFG").string(), "CLAVE", ShareMode::kExclusive);
    clave->AppendBlank();
    // MAINPATH points at the datos folder that holds Ventas; SUCURSAL is 00, PTOVTA 0001 and
    // CNAMETEM stays blank.
    clave->FieldPut("MAINPATH", Value((folder / "datos").string()));
    clave->FieldPut("SUCURSAL", Value("00"));
    clave->FieldPut("PTOVTA", Value("0001"));
    // CLAVE is closed before the article tables are written through the same WorkAreas.
    areas.CloseAll();
    WriteTable(areas, ventas + "/ART1K.DBF", 1000);
    // Writing the 100,000 records happens on the first Demo() call, before any timed loop.
    WriteTable(areas, ventas + "/ART100K.DBF", 100000);
    sql_error = SetUpSql(folder.string());
  }
  ~Installation() { std::filesystem::remove_all(folder); }
  std::filesystem::path folder;
  std::string sql_error;
};

// Built on the first call, which RunRequest makes before timing; the destructor removes the folder
// at program exit.
Installation& Demo() {
  static Installation installation;
  return installation;
}

void RunRequest(benchmark::State& state, const std::string& request) {
  const std::filesystem::path folder = Demo().folder;
  if (!Demo().sql_error.empty()) {
    state.SkipWithError(("no SQL side: " + Demo().sql_error).c_str());
    return;
  }
  // Written once; every run in the loop reads the same file from the folder it changes into.
  std::ofstream(folder / "pos_bench.json", std::ios::binary | std::ios::trunc) << request;
  std::size_t answer_bytes = 0;
  for (auto _ : state) {
    pid_t pid = fork();
    // The child enters the installation folder and replaces itself with the program; 126 marks a
    // failed chdir, 127 a failed start, and the parent treats both as any non-zero exit.
    if (pid == 0) {
      if (chdir(folder.c_str()) != 0) _exit(126);
      execl(Binary().c_str(), "morvento", "pos_bench.json", static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("run failed");
    // Overwritten on every run, so the answer_bytes counter shows the size of the last answer, not
    // a sum.
    answer_bytes = std::filesystem::file_size(folder / "res_bench.json");
    if (answer_bytes == 0) state.SkipWithError("empty answer: the run ended early");
  }
  state.counters["answer_bytes"] = static_cast<double>(answer_bytes);
  state.counters["runs_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// Code 0054321 exists in ART100K, with description "Tornillo hexagonal 1 mm" (54321 mod 97 = 1)
// and price 401.25 (1.25 times 321).
void BM_MedaValor(benchmark::State& state) {
  RunRequest(state, R"({"action": "medavalor", "folder": "Ventas", "table": "ART100K",)"
                    R"( "orden": "ArtCod", "fields": ["ADES", "APRECIO"], "find": "0054321",)"
                    R"( "lon": null})");
}

// The filter keeps FE records priced over 100: multiples of 10 whose value mod 1000 lies from 90
// to 990, 91 in each thousand, so 91 records in ART1K and 9,100 in ART100K.
void BrowseFiltered(benchmark::State& state, const std::string& table) {
  RunRequest(state, R"({"action": "browse", "folder": "Ventas", "table": ")" + table +
                        R"(", "orden": "ArtCod", "fields": ["ACOD", "ADES", "APRECIO"],)"
                        R"( "filter": "ARUBRO = 'FE' .AND. APRECIO > 100"})");
}

void BM_Browse1K(benchmark::State& state) { BrowseFiltered(state, "ART1K"); }
void BM_Browse100K(benchmark::State& state) { BrowseFiltered(state, "ART100K"); }

BENCHMARK(BM_MedaValor)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Browse1K)->Unit(benchmark::kMillisecond)->UseRealTime();
// A fixed count of five runs instead of the count the framework would choose.
BENCHMARK(BM_Browse100K)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
