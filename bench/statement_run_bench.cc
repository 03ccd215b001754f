// The account statement as whole runs of the program, on a generated installation of 100,000
// documents: one customer with 10 documents, one with 10,000, the rest spread over a thousand
// others. The statement seeks the customer in the index on customer and date and reads only
// his documents, so its time follows the customer's history, not the size of the table; the
// narrow range still reads the whole history for the opening balance but writes one month.
// Every run connects to MySQL at its start (the company code is read there), so the
// installation's SQL side is on the test server (tools/mariadb.sh; MORVENTO_MYSQL_* set).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "demo_writer.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/ini_file.h"
#include "platform/whole_file.h"
#include "sql/connection_setup.h"
#include "xbase/core/date.h"
#include "xbase/core/text.h"

namespace {

using morvento::demo::DemoRows;
using morvento::xbase::Date;

// Generates an installation of 1,000 customers and 100,000 sales documents once, then times whole
// runs of the program answering an account statement request. InstallationRows builds all rows in
// memory: configuration, branches, parameters, currencies, customers and documents.
// WriteInstallation then writes them to the data folder, and SetUpSql prepares the database.
// RunStatement writes the request once and forks one run per iteration. It collects each child's
// CPU time through wait4 and counts the lines of the answer. The three benchmarks vary only the
// customer and the date range.
constexpr int kDocuments = 100000;
constexpr int kCustomers = 1000;
constexpr int kSmallHistory = 10;
constexpr int kLargeHistory = 10000;

std::string Binary() { return std::string(MORVENTO_BINARY_DIR) + "/morvento"; }

std::string Env(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : fallback;
}

// Zero-padded to the width: Code(42, 7) is 0000042.
std::string Code(int number, std::size_t width) {
  return morvento::xbase::PadLeft(std::to_string(number), width, '0');
}

// Customer 1 gets the first 10 documents, customer 2 the next 10,000, the others the rest.
std::string CustomerOf(int document) {
  // E.g. document 10010 gives 3 + 10010 mod 998 = 3 + 30, customer 0000033; the others thus cover
  // customers 3 to 1000.
  if (document < kSmallHistory) return Code(1, 7);
  if (document < kSmallHistory + kLargeHistory) return Code(2, 7);
  return Code(3 + document % (kCustomers - 2), 7);
}

void AddDocument(DemoRows& rows, int i) {
  // Document 42 gets code 00000042, date 2010-02-12, kind FA and total 1000 + 42 times 13.25 =
  // 1556.5.
  const std::string code = "00" + Code(i, 6);
  // Dates repeat every 6,000 days from 2010-01-01, so all fall inside the 2000 to 2030 range of
  // the full statements.
  const Date date = Date::FromCivil(2010, 1, 1).AddDays(i % 6000);
  // NC when i ends in 3, else RE when i mod 7 is 5, else FA: 13 is NC, 12 is RE, 14 is FA.
  const char* kind = i % 10 == 3 ? "NC" : i % 7 == 5 ? "RE" : "FA";
  const double total = 1000 + (i % 977) * 13.25;
  rows.Append("Ventas\\Facturas")
      .Set("FCOD", code)
      .Set("FNUM", (i % 3 == 0 ? "0001" : "0002") + Code(i, 8))
      .Set("FFECHA", date)
      .Set("FSTATE", " ")
      .Set("FCOMPRO", kind)
      .Set("FTIPO", "A")
      .Set("FPAGO", std::string(kind) == "RE" ? " " : "C")
      .Set("FCLI", CustomerOf(i))
      .Set("FVEN", "00001")
      .Set("FTOTAL", total)
      .Set("FSALDO", total / 2)
      .Set("FDOLAR", i % 11 == 0 ? "S" : "N");
  // Codes share one padded width, so the string comparison orders them as numbers; only documents
  // of customers 1 and 2 get Cuotas or EntreCre rows.
  if (CustomerOf(i) > Code(2, 7)) return;
  if (std::string(kind) == "FA") {
    // An FA document gets one Cuotas row due 30 days later for half its total; an NC document gets
    // one EntreCre row for a quarter.
    rows.Append("Ventas\\Cuotas")
        .Set("CFAC", code)
        .Set("CNUM", 1)
        .Set("CSTATE", "E")
        .Set("CFECHA", date.AddDays(30))
        .Set("CVALOR", total / 2);
  } else if (std::string(kind) == "NC") {
    rows.Append("Ventas\\EntreCre").Set("CFAC", code).Set("CFECHA", date).Set("CVALOR", total / 4);
  }
}

DemoRows InstallationRows(const std::string& data_folder) {
  DemoRows rows;
  // MAINPATH is the data folder that WriteInstallation fills; CNAMETEM is empty.
  rows.Append(morvento::demo::kConfigurationFile)
      .Set("MAINPATH", data_folder)
      .Set("SUCURSAL", "00")
      .Set("PTOVTA", "0001")
      .Set("CNAMETEM", "");
  for (const char* branch : {"00", "01"}) {
    // Both branches name company 00000001, the same ecod that SetUpSql inserts into
    // PRINCIPA_EMPRESAS.
    rows.Append("Principa\\Sucursal").Set("SCOD", branch).Set("SEMP", "00000001");
  }
  rows.Append("Ventas\\ParamFac").Set("PFILSUC", false).Set("PFILPV", false);
  rows.Append("Ventas\\ParamFa2").Set("PFILEMP", false);
  rows.Append("Caja\\Monedas").Set("MCOD", "PES").Set("MVALOR", 1.0);
  rows.Append("Caja\\Monedas").Set("MCOD", "DOL").Set("MVALOR", 1050.0);
  for (int c = 1; c <= kCustomers; ++c) {
    // Every fifth customer uses DOL, valued at 1050 against 1 for PES; the others have an empty
    // CMONE.
    rows.Append("Ventas\\Clientes")
        .Set("CCOD", Code(c, 7))
        .Set("CRASO", "Cliente " + std::to_string(c))
        .Set("CMONE", c % 5 == 0 ? "DOL" : "");
  }
  // All 100,000 documents and their extra rows are held in memory before anything is written.
  for (int i = 0; i < kDocuments; ++i) AddDocument(rows, i);
  return rows;
}

// The SQL side: a data source in the installation's odbc.ini, "Borvel.Ini", the service
// account, and a database with the tables a run reads. Answers what went wrong, "" when set.
std::string SetUpSql(const std::string& folder) {
  morvento::platform::NativeFileSystem files;
  if (std::getenv("MORVENTO_MYSQL_PORT") == nullptr) {
    return "MORVENTO_MYSQL_PORT is not set (start the server with tools/mariadb.sh)";
  }
  constexpr const char* kDatabase = "kmx_sql_statementbench";
  const std::string port = Env("MORVENTO_MYSQL_PORT", ""),
                    host = Env("MORVENTO_MYSQL_HOST", "127.0.0.1");
  ::setenv("ODBCINI", (folder + "/odbc.ini").c_str(), 1);
  // ODBCINI now names this file in the process environment, so the forked runs inherit the Bench
  // data source.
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
  // Run in order and stopped at the first failure; the answer names the failing statement.
  for (const std::string& statement :
       {"DROP DATABASE IF EXISTS " + db, "CREATE DATABASE " + db,
        "CREATE TABLE " + db +
            ".PRINCIPA_SQLCLONE (KeyId INT AUTO_INCREMENT PRIMARY KEY, SNombre VARCHAR(40),"
            " SKey VARCHAR(20))",
        "CREATE TABLE " + db +
            ".VENTAS_PARAMVE2 (KeyId INT AUTO_INCREMENT PRIMARY KEY, PMonoFacA DATE)",
        "INSERT INTO " + db + ".VENTAS_PARAMVE2 (PMonoFacA) VALUES ('2022-01-01')",
        "CREATE TABLE " + db +
            ".PRINCIPA_EMPRESAS (KeyId INT AUTO_INCREMENT PRIMARY KEY, enum VARCHAR(3),"
            " ecod VARCHAR(8))",
        "INSERT INTO " + db + ".PRINCIPA_EMPRESAS (enum, ecod) VALUES ('001', '00000001')"}) {
    if (!admin.Execute(statement)) return "cannot prepare the database: " + statement;
  }
  return error;
}

struct Installation {
  Installation() {
    folder = std::filesystem::temp_directory_path() /
             ("morvento-statement-bench-" + std::to_string(::getpid()));
    morvento::platform::PosixFileSystem fs;
    morvento::platform::SystemClock clock;
    const std::string data = morvento::demo::DataFolder(folder.string());
    // DataFolder gives the same path that InstallationRows records as MAINPATH.
    morvento::demo::WriteInstallation({folder.string(), fs, clock}, InstallationRows(data));
    sql_error = SetUpSql(folder.string());
  }
  ~Installation() { std::filesystem::remove_all(folder); }
  std::filesystem::path folder;
  std::string sql_error;
};

// Built on the first call, which RunStatement makes before timing; the destructor removes the
// folder at program exit.
Installation& Generated() {
  static Installation installation;
  return installation;
}

void RunStatement(benchmark::State& state, int customer, const char* desde, const char* hasta) {
  const std::filesystem::path folder = Generated().folder;
  if (!Generated().sql_error.empty()) {
    state.SkipWithError(("no SQL side: " + Generated().sql_error).c_str());
    return;
  }
  // For customer 2 over the whole range this writes codigo 0000002, desde 2000-01-01 and hasta
  // 2030-12-31, once before the loop.
  std::ofstream(folder / "pos_bench.json", std::ios::binary | std::ios::trunc)
      << R"({"action": "function", "name": "extractoCliente", "codigo": ")" << Code(customer, 7)
      << R"(", "desde": ")" << desde << R"(", "hasta": ")" << hasta
      << R"(", "suc": "00", "pv": "5120"})";
  std::size_t lines = 0;
  double child_cpu_seconds = 0;
  for (auto _ : state) {
    pid_t pid = fork();
    if (pid == 0) {
      if (chdir(folder.c_str()) != 0) _exit(126);
      execl(Binary().c_str(), "morvento", "pos_bench.json", static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    rusage usage{};
    // wait4 both reaps the child and returns its resource usage, which waitpid does not.
    wait4(pid, &status, 0, &usage);
    // Seconds and microseconds of user and system time are added separately: 0.12 s user and 0.03
    // s system add 0.15 s.
    child_cpu_seconds += static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("run failed");
    std::ifstream answer(folder / "res_bench.json", std::ios::binary);
    // Reset each run, so the counter shows the line count of the last answer only.
    lines = 0;
    for (std::string line; std::getline(answer, line);) ++lines;
    if (lines == 0) state.SkipWithError("empty statement: the run did not answer");
  }
  // In run_cpu_ms below, five runs totalling 0.75 s give 150 ms; the max with 1 keeps a run with
  // no iterations from dividing by zero.
  state.counters["lines"] = static_cast<double>(lines);
  // The run's own processor time (user and system), steadier than the wall time on a busy
  // machine.
  state.counters["run_cpu_ms"] =
      1000 * child_cpu_seconds / static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
}

void BM_Statement10Documents(benchmark::State& state) {
  // Customer 1 over the whole span: its 10 documents.
  RunStatement(state, 1, "2000-01-01", "2030-12-31");
}
void BM_Statement10000Documents(benchmark::State& state) {
  // Customer 2 over the whole span: all 10,000 of its documents.
  RunStatement(state, 2, "2000-01-01", "2030-12-31");
}
void BM_Statement10000DocumentsOneMonth(benchmark::State& state) {
  // Customer 2 for January 2020 only.
  RunStatement(state, 2, "2020-01-01", "2020-01-31");
}

// Wall time, since the work is in the child runs; run_cpu_ms reports their CPU time beside it.
BENCHMARK(BM_Statement10Documents)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Statement10000Documents)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Statement10000DocumentsOneMonth)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
