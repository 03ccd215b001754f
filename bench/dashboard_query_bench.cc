// The dashboard queries as a client sees them: whole runs of the program on a `function`
// request, over a generated installation of 100,000 invoices with 300,000 lines (100 invoices
// a day over 1,000 days, three lines each). Each query runs over one month and over the whole
// history; the cost should follow the documents of the range (the scans start with an index
// seek on the date or the parte), not the size of the tables. Every run connects to MySQL, so
// the installation's SQL side is on the test server (tools/mariadb.sh; MORVENTO_MYSQL_* set).
//
// Counters: `records_per_s` counts the invoices and lines of the range read per second of a
// whole run (start, connection and answer included).
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/ini_file.h"
#include "platform/whole_file.h"
#include "sql/connection_setup.h"
#include "sql/data_source.h"
#include "xbase/area/work_areas.h"
#include "xbase/dbf/dbf_table.h"

namespace {

namespace fs = std::filesystem;
using morvento::xbase::Date;
using morvento::xbase::DbfTable;
using morvento::xbase::FieldDefinition;
using morvento::xbase::ShareMode;
using morvento::xbase::Value;

// 1,000 days × 100 invoices gives 100,000 invoices, and × 3 gives 300,000 lines.
constexpr int kDays = 1000;
constexpr int kInvoicesPerDay = 100;
constexpr int kLinesPerInvoice = 3;
constexpr int kCustomers = 2000;
constexpr int kArticles = 5000;
const Date kFirstDay = Date::FromCivil(2023, 1, 1);

std::string Binary() { return std::string(MORVENTO_BINARY_DIR) + "/morvento"; }

// The fallback is used only when the variable is unset; a variable set to empty yields "".
std::string Env(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : fallback;
}

// Left-pads with zeros to `width`, for example Padded(42, 7) gives "0000042"; n must have no more
// digits than `width`.
std::string Padded(long n, int width) {
  std::string text = std::to_string(n);
  return std::string(static_cast<std::size_t>(width) - text.size(), '0') + text;
}

// Writes a table record by record straight through the table layer, then its tags.
class TableWriter {
 public:
  // Creates the file and then opens it exclusively; record_ is one blank buffer that every Set
  // writes into.
  TableWriter(const morvento::xbase::TableContext& context, std::string path,
              const std::vector<FieldDefinition>& fields)
      : context_(context), path_(std::move(path)) {
    DbfTable::Create(context_, path_, fields);
    table_ = DbfTable::Open(context_, path_, ShareMode::kExclusive);
    record_ = table_->BlankRecord();
  }
  // The field name is looked up by position on each call; returning *this lets the writers chain
  // one record's fields.
  TableWriter& Set(const char* field, const Value& value) {
    table_->PutValue(record_, *table_->FieldIndex(field), value);
    return *this;
  }
  // Resetting to a blank record means a field not Set for the next record is written blank instead
  // of keeping the previous value.
  void Append() {
    table_->AppendRecord(record_);
    record_ = table_->BlankRecord();
  }
  // Commits and closes the table before reopening it through a work area, so tags are built over
  // every appended record; an empty list only commits.
  void Finish(const std::vector<std::pair<std::string, std::string>>& tags) {
    table_->Commit();
    table_.reset();
    morvento::xbase::WorkAreas areas(context_);
    auto* area = areas.Use(path_, "BENCH", ShareMode::kExclusive);
    for (const auto& [name, key] : tags) area->IndexOn({name, key, "", false, false});
    areas.CloseAll();
  }

 private:
  morvento::xbase::TableContext context_;
  std::string path_;
  std::unique_ptr<DbfTable> table_;
  std::vector<std::uint8_t> record_;
};

// Each invoice's lines are appended before its header, so the running total is complete when
// FTOTAL is set.
void WriteSales(const morvento::xbase::TableContext& context, const fs::path& data) {
  TableWriter facturas(context, (data / "Ventas" / "FACTURAS.DBF").string(),
                       {{"FCOD", 'C', 8},
                        {"FNUM", 'C', 12},
                        {"FFECHA", 'D', 8},
                        {"FPARTE", 'C', 9},
                        {"FSTATE", 'C', 1},
                        {"FCOMPRO", 'C', 2},
                        {"FTIPO", 'C', 1},
                        {"FPAGO", 'C', 1},
                        {"FCLI", 'C', 7},
                        {"FTOTAL", 'N', 14, 2}});
  TableWriter renfac(context, (data / "Ventas" / "RENFAC.DBF").string(),
                     {{"RFAC", 'C', 8},
                      {"RCOD", 'C', 1},
                      {"RPRO", 'C', 7},
                      {"RCAN", 'N', 12, 3},
                      {"RPRE", 'N', 16, 5},
                      {"RIVA", 'N', 16, 5}});
  static const char* kPoints[] = {"0001", "0002", "5120", "0003"};
  static const char* kPayments[] = {"E", "C", "P"};
  long n = 0;
  for (int day = 0; day < kDays; ++day) {
    const Date date = kFirstDay.AddDays(day);
    for (int i = 0; i < kInvoicesPerDay; ++i, ++n) {
      // Every fourth invoice belongs to branch "01". For n = 7 this gives code "01000007" and FNUM
      // "0003" + "00000007".
      const std::string code = (n % 4 == 3 ? "01" : "00") + Padded(n, 6);
      double total = 0;
      for (int l = 0; l < kLinesPerInvoice; ++l) {
        // Quantity runs 1..7 and price 10..909; for n = 0, l = 1 that is quantity 2 and price 23.
        const double quantity = 1 + (n + l) % 7, price = 10 + (n * 7 + l * 13) % 900;
        // The total adds 21% tax to each line price times its quantity, matching RIVA = price ×
        // 0.21.
        total += price * 1.21 * quantity;
        renfac.Set("RFAC", Value(code))
            .Set("RCOD", Value(std::string(1, static_cast<char>('A' + l))))
            .Set("RPRO", Value(Padded((n * 31 + l * 17) % kArticles + 1, 7)))
            .Set("RCAN", Value(quantity))
            .Set("RPRE", Value(price))
            .Set("RIVA", Value(price * 0.21))
            .Append();
      }
      facturas.Set("FCOD", Value(code))
          .Set("FNUM", Value(std::string(kPoints[n % 4]) + Padded(n, 8)))
          .Set("FFECHA", Value(date))
          .Set("FPARTE", Value(morvento::xbase::Dtos(date) + "0"))
          .Set("FSTATE", Value(n % 50 == 0 ? "N" : " "))
          .Set("FCOMPRO", Value(n % 20 == 0 ? "NC" : "FA"))
          .Set("FTIPO", Value(n % 2 == 0 ? "A" : "B"))
          .Set("FPAGO", Value(kPayments[n % 3]))
          .Set("FCLI", Value(Padded(n * 13 % kCustomers + 1, 7)))
          .Set("FTOTAL", Value(total))
          .Append();
    }
  }
  // FacFec orders by date and FactuP by FPARTE (the DTOS date plus "0"), the keys the queries seek
  // on; Solofac groups the lines by invoice code.
  facturas.Finish({{"FacFec", "DTOS(FFECHA)"}, {"FactuP", "FPARTE"}, {"FacCod", "FCOD"}});
  renfac.Finish({{"Solofac", "RFAC"}});
}

// Customer codes 1..2000 and article codes 1..5000 cover every FCLI (n*13 % 2000 + 1) and RPRO
// value written with the sales.
void WriteMasters(const morvento::xbase::TableContext& context, const fs::path& data) {
  TableWriter clientes(context, (data / "Ventas" / "CLIENTES.DBF").string(),
                       {{"CCOD", 'C', 7}, {"CRASO", 'C', 50}});
  for (int c = 1; c <= kCustomers; ++c) {
    clientes.Set("CCOD", Value(Padded(c, 7)))
        .Set("CRASO", Value("Cliente " + Padded(c, 5)))
        .Append();
  }
  clientes.Finish({{"CliCod", "CCOD"}});
  TableWriter articulo(context, (data / "Stock" / "ARTICULO.DBF").string(),
                       {{"ACOD", 'C', 7}, {"ADES", 'C', 50}});
  for (int a = 1; a <= kArticles; ++a) {
    articulo.Set("ACOD", Value(Padded(a, 7)))
        .Set("ADES", Value("Articulo " + Padded(a, 5)))
        .Append();
  }
  articulo.Finish({{"ArtCod", "ACOD"}});
  TableWriter sucursal(context, (data / "Principa" / "SUCURSAL.DBF").string(),
                       {{"SCOD", 'C', 2}, {"SDES", 'C', 30}, {"SEMP", 'C', 8}});
  // The two branches "00" and "01" match the two prefixes given to FCOD.
  sucursal.Set("SCOD", Value("00"))
      .Set("SDES", Value("Casa Central"))
      .Set("SEMP", Value("00000001"))
      .Append();
  sucursal.Set("SCOD", Value("01"))
      .Set("SDES", Value("Sucursal Norte"))
      .Set("SEMP", Value("00000001"))
      .Append();
  sucursal.Finish({{"SucuCod", "SCOD"}});
}

// The SQL side: data source, "Borvel.Ini", the service account, and a database with what a
// run reads at its start and the branches allowed in the cash count. Answers what went wrong.
std::string SetUpSql(const std::string& folder) {
  morvento::platform::NativeFileSystem files;
  // Without a port there is no server to reach, so nothing is written and the message becomes the
  // skip reason.
  if (std::getenv("MORVENTO_MYSQL_PORT") == nullptr) {
    return "MORVENTO_MYSQL_PORT is not set (start the server with tools/mariadb.sh)";
  }
  constexpr const char* kDatabase = "kmx_sql_dashbench";
  const std::string port = Env("MORVENTO_MYSQL_PORT", ""),
                    host = Env("MORVENTO_MYSQL_HOST", "127.0.0.1");
  ::setenv("ODBCINI", (folder + "/odbc.ini").c_str(), 1);
  morvento::platform::IniFile sources =
      morvento::platform::IniFile::Load(files, folder + "/odbc.ini");
  sources.Set("Bench", "Driver", "MariaDB Unicode");
  sources.Set("Bench", "SERVER", host);
  sources.Set("Bench", "Port", port);
  sources.Set("Bench", "Charset", "latin1");
  sources.Save(files);
  // The connection entry sits in a section named after the current user name.
  morvento::platform::WriteWholeFile(files, folder + "/Borvel.Ini",
                                     "[Instalacion]\nClaveServicio=svc-Morvento-7\n[SQL_" +
                                         morvento::sql::GetUserName() + "]\nBench=" + host +
                                         ", , , " + kDatabase + ", 1, " + port + "\n");
  morvento::sql::SqlContext context = morvento::sql::MakeSqlContext(files, folder, folder);
  context.odbc_ini_path = folder + "/odbc.ini";
  const std::string root = Env("MORVENTO_MYSQL_USER", "root"),
                    password = Env("MORVENTO_MYSQL_PASSWORD", "");
  // A failure here does not stop the setup; its message is returned only if the administrator
  // connection fails or at the end.
  std::string error = morvento::sql::CreaUserFennicBorvel(context, "Bench", root, password);
  morvento::sql::SqlDataSource admin;
  admin.data_source_name = "Bench";
  admin.user = root;
  admin.password = password;
  // With aborting off, a failed statement comes back as false instead of ending the benchmark.
  admin.abort_on_errors = false;
  if (!admin.Connect()) return error.empty() ? "cannot connect as administrator" : error;
  const std::string db = kDatabase;
  // Dropping and recreating the database gives each run of the benchmark the same starting tables;
  // the loop stops at the first failing statement.
  for (const std::string& statement : {
           "DROP DATABASE IF EXISTS " + db,
           "CREATE DATABASE " + db,
           "CREATE TABLE " + db +
               ".PRINCIPA_SQLCLONE (KeyId INT AUTO_INCREMENT PRIMARY KEY, SNombre VARCHAR(40),"
               " SKey VARCHAR(20))",
           "CREATE TABLE " + db +
               ".VENTAS_PARAMVE2 (KeyId INT AUTO_INCREMENT PRIMARY KEY, PMonoFacA DATE)",
           "INSERT INTO " + db + ".VENTAS_PARAMVE2 (PMonoFacA) VALUES ('2022-01-01')",
           "CREATE TABLE " + db +
               ".CAJA_ARQUESUC (KeyId INT AUTO_INCREMENT PRIMARY KEY, ASuc VARCHAR(2),"
               " APermi BOOL)",
           "INSERT INTO " + db + ".CAJA_ARQUESUC (ASuc, APermi) VALUES ('00', 1), ('01', 1)",
       }) {
    if (!admin.Execute(statement)) return "statement failed: " + statement;
  }
  return error;
}

struct Installation {
  // The folder name carries the process id, so two benchmark processes do not write into each
  // other's installation.
  Installation() {
    folder = fs::temp_directory_path() / ("morvento-dash-bench-" + std::to_string(::getpid()));
    const fs::path data = folder / "datos";
    for (const char* sub : {"Ventas", "Stock", "Principa"}) fs::create_directories(data / sub);
    morvento::platform::PosixFileSystem files;
    morvento::platform::SystemClock clock;
    const morvento::xbase::TableContext context{files, clock};
    TableWriter clave(context, (folder / "CLAVE.CFG").string(),
                      {{"MAINPATH", 'C', 200},
                       {"SUCURSAL", 'C', 2},
                       {"PTOVTA", 'C', 4},
                       {"NETUSE", 'C', 120},
                       {"CNAMETEM", 'C', 8}});
    // CLAVE.CFG points the runs at the data folder and at branch "00", point of sale "0001".
    clave.Set("MAINPATH", Value(data.string()))
        .Set("SUCURSAL", Value("00"))
        .Set("PTOVTA", Value("0001"))
        .Append();
    clave.Finish({});
    WriteSales(context, data);
    WriteMasters(context, data);
    // The SQL error is stored instead of thrown, so the tables stay built and each benchmark skips
    // with the reason.
    sql_error = SetUpSql(folder.string());
  }
  ~Installation() { fs::remove_all(folder); }
  fs::path folder;
  std::string sql_error;
};

// Built on the first call and shared by all four benchmarks; the destructor removes the folder at
// exit.
Installation& Generated() {
  static Installation installation;
  return installation;
}

// A query over `days` days ending on the last day of the history.
void RunQuery(benchmark::State& state, const char* name, int days) {
  Installation& installation = Generated();
  if (!installation.sql_error.empty()) {
    state.SkipWithError(("no SQL side: " + installation.sql_error).c_str());
    return;
  }
  // For days = 30, last is day 999 and first is day 970; for kDays, first is the first day of the
  // history.
  const Date last = kFirstDay.AddDays(kDays - 1), first = last.AddDays(-(days - 1));
  // Dtos gives YYYYMMDD; the slices turn 20250926 into "2025-09-26" for the request.
  const auto json_date = [](Date d) {
    const std::string s = morvento::xbase::Dtos(d);
    return s.substr(0, 4) + "-" + s.substr(4, 2) + "-" + s.substr(6, 2);
  };
  // The request is written once, before timing, and every run reads the same file.
  std::ofstream(installation.folder / "pos_dash.json", std::ios::binary | std::ios::trunc)
      << "{\"action\": \"function\", \"name\": \"" << name << "\", \"desde\": \""
      << json_date(first) << "\", \"hasta\": \"" << json_date(last)
      << "\", \"user\": \"01\", \"numemp\": \"001\", \"suc\": \"00\", \"pv\": \"5120\"}";
  std::size_t answer_bytes = 0;
  for (auto _ : state) {
    // The child moves into the installation and replaces itself with the program. Exit 126 means
    // chdir failed and 127 means exec failed; both show as "run failed".
    pid_t pid = fork();
    if (pid == 0) {
      if (chdir(installation.folder.c_str()) != 0) _exit(126);
      execl(Binary().c_str(), "morvento", "pos_dash.json", static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("run failed");
    answer_bytes = fs::file_size(installation.folder / "res_dash.json");
    // An answer under 40 bytes is taken as a run that ended before writing its result.
    if (answer_bytes < 40) state.SkipWithError("no full answer: the run ended early");
  }
  // The ranking reads each invoice and its three lines, so 4 records per invoice; a month gives 30
  // × 100 × 4 = 12,000. The sales query counts the 3,000 invoices only.
  const double records_per_run = static_cast<double>(days) * kInvoicesPerDay *
                                 (std::string(name) == "RankinDeVentas" ? 1 + kLinesPerInvoice : 1);
  state.counters["records_per_s"] = benchmark::Counter(
      records_per_run * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["answer_bytes"] = static_cast<double>(answer_bytes);
}

void BM_RankingMonth(benchmark::State& state) { RunQuery(state, "RankinDeVentas", 30); }
void BM_RankingWhole(benchmark::State& state) { RunQuery(state, "RankinDeVentas", kDays); }
void BM_SalesMonth(benchmark::State& state) { RunQuery(state, "PagosxVenta", 30); }
void BM_SalesWhole(benchmark::State& state) { RunQuery(state, "PagosxVenta", kDays); }

BENCHMARK(BM_RankingMonth)->Unit(benchmark::kMillisecond)->UseRealTime();
// Whole-history runs are capped at three iterations.
BENCHMARK(BM_RankingWhole)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_SalesMonth)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SalesWhole)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
