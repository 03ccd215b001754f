// generaPDF as a client sees it: whole runs of the program, each started on a request file and
// waited for, answering the PDF of a one-page and of a three-page invoice with its QR code as
// Base64. The installation is the demo's (written once before the runs); every run connects to
// MySQL at its start, so the SQL side is on the test server (tools/mariadb.sh; MORVENTO_MYSQL_*
// set) and the times include the connection.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "demo_data.h"
#include "demo_invoices.h"
#include "demo_writer.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/ini_file.h"
#include "platform/whole_file.h"
#include "sql/base64.h"
#include "sql/connection_setup.h"

namespace {

std::string Binary() { return std::string(MORVENTO_BINARY_DIR) + "/morvento"; }

std::string Env(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : fallback;
}

// The SQL side: a data source in the installation's odbc.ini (passed on to the runs through
// ODBCINI), "Borvel.Ini" with the connection entry, the service account, and a database with
// what a run reads at its start and what the invoice reads (users, custom lines). Answers what
// went wrong, "" when all is set.
std::string SetUpSql(const std::string& folder) {
  morvento::platform::NativeFileSystem files;
  if (std::getenv("MORVENTO_MYSQL_PORT") == nullptr) {
    return "MORVENTO_MYSQL_PORT is not set (start the server with tools/mariadb.sh)";
  }
  constexpr const char* kDatabase = "kmx_sql_pdfbench";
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
  const char* const statements[] = {
      "DROP DATABASE IF EXISTS {}",
      "CREATE DATABASE {}",
      "CREATE TABLE {}.PRINCIPA_SQLCLONE (KeyId INT AUTO_INCREMENT PRIMARY KEY, SNombre "
      "VARCHAR(40), SKey VARCHAR(20))",
      "CREATE TABLE {}.VENTAS_PARAMVE2 (KeyId INT AUTO_INCREMENT PRIMARY KEY, PMonoFacA DATE)",
      "INSERT INTO {}.VENTAS_PARAMVE2 (PMonoFacA) VALUES ('2022-01-01')",
      "CREATE TABLE {}.PRINCIPA_USERS (KeyId INT AUTO_INCREMENT PRIMARY KEY, UNum VARCHAR(3), "
      "UDes VARCHAR(30))",
      "INSERT INTO {}.PRINCIPA_USERS (UNum, UDes) VALUES ('02', 'Encargado de ventas')",
      "CREATE TABLE {}.VENTAS_FELINEAS (KeyId INT AUTO_INCREMENT PRIMARY KEY, FSUC VARCHAR(2), "
      "FPV VARCHAR(4), FLINE VARCHAR(200), FFONT VARCHAR(3), FBOLD BOOL, FLEFT NUMERIC(6,1), "
      "FTOP NUMERIC(6,1))",
      "INSERT INTO {}.VENTAS_FELINEAS (FSUC, FPV, FLINE, FFONT, FBOLD, FLEFT, FTOP) VALUES ('', "
      "'', '\"Total \" + ALLTRIM(STR(PORSITOTA, 14, 2))', '7', 0, 380.0, 22.0)",
  };
  for (const char* statement : statements) {
    std::string text = statement;
    text.replace(text.find("{}"), 2, db);
    admin.Execute(text);
  }
  return error;
}

struct Installation {
  Installation() {
    folder = std::filesystem::temp_directory_path() /
             ("morvento-pdf-bench-" + std::to_string(::getpid()));
    morvento::platform::PosixFileSystem fs;
    const morvento::platform::FixedClock clock({2026, 3, 31, 18, 0, 0});
    morvento::demo::WriteInstallation(
        morvento::demo::DemoTarget{folder.string(), fs, clock},
        morvento::demo::GenerateDemoRows(morvento::demo::DataFolder(folder.string())));
    std::filesystem::copy_file(std::string(MORVENTO_BINARY_DIR) + "/fonts.dat",
                               folder / "fonts.dat");
    sql_error = SetUpSql(folder.string());
  }
  ~Installation() { std::filesystem::remove_all(folder); }
  std::filesystem::path folder;
  std::string sql_error;
};

Installation& Demo() {
  static Installation installation;
  return installation;
}

void RunGeneraPdf(benchmark::State& state, std::string_view code) {
  const std::filesystem::path folder = Demo().folder;
  if (!Demo().sql_error.empty()) {
    state.SkipWithError(("no SQL side: " + Demo().sql_error).c_str());
    return;
  }
  std::ofstream(folder / "pos_bench.json", std::ios::binary | std::ios::trunc)
      << R"({"action": "function", "name": "generaPDF", "codigo": ")"
      << morvento::sql::HbBase64(code) << R"("})";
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
    std::ifstream answer(folder / "res_bench.json", std::ios::binary);
    std::string start(16, '\0');
    answer.read(start.data(), 16);
    if (!start.starts_with("{\"Documento\"")) state.SkipWithError("no document in the answer");
    answer_bytes = std::filesystem::file_size(folder / "res_bench.json");
  }
  state.counters["answer_bytes"] = static_cast<double>(answer_bytes);
  state.counters["runs_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_GeneraPdfOnePage(benchmark::State& state) {
  RunGeneraPdf(state, morvento::demo::kShowcaseOnePage);
}
void BM_GeneraPdfThreePages(benchmark::State& state) {
  RunGeneraPdf(state, morvento::demo::kShowcaseThreePages);
}

BENCHMARK(BM_GeneraPdfOnePage)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GeneraPdfThreePages)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
