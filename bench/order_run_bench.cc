// A web order of 10 items as the shop sees it: start the program on a `savePedido` request, wait
// for it to end (lines, movements and header written, numbers taken under the counters' locks),
// next to a `medavalor` run on the same installation, the cheapest whole run there is. The
// installation is the demo (tools/demo) with its SQL side on the test server (tools/mariadb.sh;
// MORVENTO_MYSQL_* set), so every run pays its connection as a real one does.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "demo_data.h"
#include "demo_writer.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/ini_file.h"
#include "platform/whole_file.h"
#include "sql/connection_setup.h"
#include "sql/data_source.h"

namespace {

// Builds a demo installation once, in a temporary folder named after the process id, and times
// whole runs of the program against it. Demo() creates it on first use. It writes the demo tables,
// then SetUpSql points an odbc.ini and Borvel.Ini at the test server and fills a fresh database
// from the demo's SQL files. RunRequest writes the request once to pos_bench.json. Each iteration
// then forks, starts the program inside the folder and looks for an expected piece of text in
// res_bench.json. A non-empty setup error makes every benchmark skip instead of run.
std::string Env(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : fallback;
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

// Runs the statements of one of the demo's SQL files (split at the semicolons ending lines).
void RunSqlFile(morvento::sql::SqlDataSource& admin, const std::string& file) {
  std::istringstream in(ReadText(std::string(MORVENTO_DEMO_SQL_DIR) + "/" + file));
  std::string statement, line;
  while (std::getline(in, line)) {
    // Only lines that begin with -- at the very first column are dropped; a comment after code on
    // the same line stays in the statement.
    if (line.rfind("--", 0) == 0) continue;
    statement += line + "\n";
    if (!line.empty() && line.back() == ';') {
      // Each kept line gets a newline, so a finished statement ends in a semicolon and a newline;
      // dropping the last two characters sends it without the semicolon, e.g. "SELECT 1;" plus
      // newline goes out as "SELECT 1". Text after the last semicolon-ended line is never sent.
      admin.Execute(statement.substr(0, statement.size() - 2));
      statement.clear();
    }
  }
}

std::string SetUpSql(const std::string& folder) {
  morvento::platform::NativeFileSystem files;
  if (std::getenv("MORVENTO_MYSQL_PORT") == nullptr) {
    return "MORVENTO_MYSQL_PORT is not set (start the server with tools/mariadb.sh)";
  }
  constexpr const char* kDatabase = "kmx_sql_orderbench";
  const std::string port = Env("MORVENTO_MYSQL_PORT", ""),
                    host = Env("MORVENTO_MYSQL_HOST", "127.0.0.1");
  ::setenv("ODBCINI", (folder + "/odbc.ini").c_str(), 1);
  // ODBCINI was just set in this process's environment, so every forked run inherits the same data
  // source file; the Bench entry names the MariaDB driver and the host and port from
  // MORVENTO_MYSQL_HOST and MORVENTO_MYSQL_PORT.
  morvento::platform::IniFile sources =
      morvento::platform::IniFile::Load(files, folder + "/odbc.ini");
  sources.Set("Bench", "Driver", "MariaDB Unicode");
  sources.Set("Bench", "SERVER", host);
  sources.Set("Bench", "Port", port);
  sources.Set("Bench", "Charset", "latin1");
  sources.Save(files);
  // The entry under SQL_ plus the current user's name gives Bench as a comma-separated list with
  // the host, empty fields, the database, 1 and the port.
  morvento::platform::WriteWholeFile(files, folder + "/Borvel.Ini",
                                     "[Instalacion]\nClaveServicio=svc-Morvento-7\n[SQL_" +
                                         morvento::sql::GetUserName() + "]\nBench=" + host +
                                         ", , , " + kDatabase + ", 1, " + port + "\n");
  morvento::sql::SqlContext context = morvento::sql::MakeSqlContext(files, folder, folder);
  context.odbc_ini_path = folder + "/odbc.ini";
  const std::string root = Env("MORVENTO_MYSQL_USER", "root"),
                    password = Env("MORVENTO_MYSQL_PASSWORD", "");
  // Its answer is kept and returned at the end even when the database is built, so any non-empty
  // answer still makes every benchmark skip.
  std::string error = morvento::sql::CreaUserFennicBorvel(context, "Bench", root, password);
  morvento::sql::SqlDataSource admin;
  admin.data_source_name = "Bench";
  admin.user = root;
  admin.password = password;
  admin.abort_on_errors = false;
  if (!admin.Connect()) return error.empty() ? "cannot connect as administrator" : error;
  const std::string db = kDatabase;
  // Dropped and created anew on every setup, so each bench process starts from the demo's SQL rows
  // alone.
  admin.Execute("DROP DATABASE IF EXISTS " + db);
  admin.Execute("CREATE DATABASE " + db);
  admin.Execute("Use " + db);
  for (const char* file : {"demo_mysql.sql", "demo_queries.sql", "demo_orders.sql"}) {
    RunSqlFile(admin, file);
  }
  return error;
}

struct DemoInstallation {
  DemoInstallation() {
    // The process id in the name keeps two bench processes from sharing a folder.
    folder = std::filesystem::temp_directory_path() /
             ("morvento-order-bench-" + std::to_string(::getpid()));
    morvento::platform::PosixFileSystem fs;
    const morvento::platform::FixedClock clock({2026, 3, 31, 18, 0, 0});
    morvento::demo::WriteInstallation(
        {folder.string(), fs, clock},
        morvento::demo::GenerateDemoRows(morvento::demo::DataFolder(folder.string())));
    sql_error = SetUpSql(folder.string());
  }
  // Runs when the static in Demo() is destroyed at program exit.
  ~DemoInstallation() { std::filesystem::remove_all(folder); }
  std::filesystem::path folder;
  std::string sql_error;
};

// Built on the first call, which RunRequest makes before its timed loop, so writing the
// installation never counts in the times.
DemoInstallation& Demo() {
  static DemoInstallation installation;
  return installation;
}

void RunRequest(benchmark::State& state, const std::string& request, const std::string& expect) {
  const std::filesystem::path folder = Demo().folder;
  if (!Demo().sql_error.empty()) {
    state.SkipWithError(("no SQL side: " + Demo().sql_error).c_str());
    return;
  }
  // Written once per benchmark; every run reads this same file from the folder it changes into.
  std::ofstream(folder / "pos_bench.json", std::ios::binary | std::ios::trunc) << request;
  const std::string binary = std::string(MORVENTO_BINARY_DIR) + "/morvento";
  for (auto _ : state) {
    // The child enters the installation folder and replaces itself with the program. Exit code 126
    // means the folder could not be entered and 127 that the program could not be started. The
    // parent treats both like any other non-zero exit.
    const pid_t pid = fork();
    if (pid == 0) {
      if (chdir(folder.c_str()) != 0) _exit(126);
      execl(binary.c_str(), "morvento", "pos_bench.json", static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("run failed");
    // Only a substring is checked, in the answer left by the run that just ended.
    if (ReadText((folder / "res_bench.json").string()).find(expect) == std::string::npos) {
      state.SkipWithError("the run did not answer as expected");
    }
  }
  // A rate counter divides the iteration count by the elapsed time, giving whole runs per second.
  state.counters["runs_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_SaveOrderOf10Items(benchmark::State& state) {
  std::string items;
  // Ten items: codes 0100001 to 0100009 and then 0100010, quantity equal to the item number, same
  // price; i = 3 gives {"codigo": "0100003", "cantidad": 3, "precio": 1210.50}.
  for (int i = 1; i <= 10; ++i) {
    items += std::string(i > 1 ? ", " : "") + "{\"codigo\": \"01000" + (i < 10 ? "0" : "") +
             std::to_string(i) + "\", \"cantidad\": " + std::to_string(i) +
             ", \"precio\": 1210.50}";
  }
  // The run passes when its answer contains a NumPedi that begins with 0001.
  RunRequest(state,
             R"({"action": "function", "name": "savePedido", "carrito": "bench", "suc": null,)"
             R"( "pv": null, "user": "01", "cliente": "0000401", "subtotal": 0, "items": [)" +
                 items + "]}",
             "\"NumPedi\": \"0001");
}

void BM_MedaValor(benchmark::State& state) {
  RunRequest(state,
             R"({"action": "medavalor", "folder": "Ventas", "table": "Clientes",)"
             R"( "orden": "CliCod", "fields": ["CRASO", "CIVA"], "find": "0000003", "lon": null})",
             "CRASO");
}

// Wall time, because the work happens in child processes whose CPU time this process does not
// count.
BENCHMARK(BM_SaveOrderOf10Items)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MedaValor)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
