// One request run pays for a whole process: start, connect through the user's data source,
// one small query, exit. This measures that for morvento-sql-query (the program's own start-up
// path: settings file, data source, service account, connection statements, mirror list) next
// to isql, unixODBC's bare client, doing the same connect and query; the ratio is reported.
//
// Needs the test server (tools/mariadb.sh; MORVENTO_MYSQL_* set) and isql on PATH.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/ini_file.h"
#include "platform/whole_file.h"
#include "sql/connection_setup.h"

// Measures one process that starts, connects and runs one small query, for the program's SQL query
// tool and for isql on the same data source. TheSetup builds everything once. It makes a temporary
// folder with odbc.ini and Borvel.Ini and sets ODBCINI in this process so that spawned programs
// inherit it. It also creates the service account and a one-table database. RunProgram spawns a
// program with a piped standard input and waits for it to end. MeasureOnce times one such run on
// the steady clock and folds failures into a flag that each benchmark checks after its loop.
extern char** environ;

namespace {

constexpr const char* kDatabase = "kmx_sql_bench";
constexpr const char* kServicePassword = "svc-Morvento-bench";

// The destructor removes the folder when the static in TheSetup is destroyed; the error code form
// keeps a failed removal from throwing at exit.
struct Setup {
  std::string folder;
  std::string tool;
  std::string error;
  ~Setup() {
    std::error_code ignored;
    if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
  }
};

std::string Env(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : fallback;
}

Setup& TheSetup() {
  // Filled once by the lambda on the first call; with no port set it returns with only the error,
  // so no folder is made and the destructor skips removal.
  static Setup setup = [] {
    Setup s;
    morvento::platform::NativeFileSystem files;
    if (std::getenv("MORVENTO_MYSQL_PORT") == nullptr) {
      s.error = "MORVENTO_MYSQL_PORT is not set (start the server with tools/mariadb.sh)";
      return s;
    }
    // The tool is looked for two directories above this bench binary: for
    // build/bench/sql_connect_bench it is build/morvento-sql-query.
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
    s.tool = (self.parent_path().parent_path() / "morvento-sql-query").string();
    char pattern[] = "/tmp/morvento-bench-XXXXXX";
    // mkdtemp replaces the six X's with a unique name and creates the directory.
    s.folder = ::mkdtemp(pattern);
    const std::string port = Env("MORVENTO_MYSQL_PORT", ""),
                      host = Env("MORVENTO_MYSQL_HOST", "127.0.0.1");
    ::setenv("ODBCINI", (s.folder + "/odbc.ini").c_str(), 1);
    morvento::platform::IniFile sources =
        morvento::platform::IniFile::Load(files, s.folder + "/odbc.ini");
    sources.Set("Bench", "Driver", "MariaDB Unicode");
    sources.Set("Bench", "SERVER", host);
    sources.Set("Bench", "Port", port);
    sources.Set("Bench", "Charset", "latin1");
    sources.Save(files);
    morvento::platform::WriteWholeFile(files, s.folder + "/Borvel.Ini",
                                       std::string("[Instalacion]\nClaveServicio=") +
                                           kServicePassword + "\n[SQL_" +
                                           morvento::sql::GetUserName() + "]\nBench=" + host +
                                           ", , , " + kDatabase + ", 1, " + port + "\n");
    morvento::sql::SqlContext context = morvento::sql::MakeSqlContext(files, s.folder, s.folder);
    context.odbc_ini_path = s.folder + "/odbc.ini";
    const std::string root = Env("MORVENTO_MYSQL_USER", "root"),
                      password = Env("MORVENTO_MYSQL_PASSWORD", "");
    // Its answer is the setup error; only an empty one lets the benchmarks run.
    s.error = morvento::sql::CreaUserFennicBorvel(context, "Bench", root, password);
    morvento::sql::SqlDataSource admin;
    admin.data_source_name = "Bench";
    admin.user = root;
    admin.password = password;
    admin.abort_on_errors = false;
    if (admin.Connect()) {
      // Nothing is dropped here: database and table stay between bench starts, and each start
      // inserts one more row, so the query's answer grows by a row each time.
      admin.Execute(std::string("CREATE DATABASE IF NOT EXISTS ") + kDatabase);
      admin.Execute(std::string("CREATE TABLE IF NOT EXISTS ") + kDatabase +
                    ".VENTAS_RECDESIG (KeyId INT AUTO_INCREMENT PRIMARY KEY, PSuc VARCHAR(2))");
      admin.Execute(std::string("INSERT INTO ") + kDatabase +
                    ".VENTAS_RECDESIG (PSuc) VALUES ('01')");
    }
    return s;
  }();
  return setup;
}

// Runs a program to its end with `input` on its standard input and its output discarded.
int RunProgram(const std::vector<std::string>& arguments, const std::string& input) {
  // in[0] becomes the child's standard input and in[1] stays here for writing; the child closes
  // its copy of in[1], so closing ours gives it end of input.
  int in[2];
  if (::pipe(in) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_addclose(&actions, in[1]);
  // Standard output goes to /dev/null; standard error stays as inherited.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  // posix_spawnp searches PATH for the first argument, so isql can be given by name; environ
  // passes on the ODBCINI set in TheSetup.
  int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(in[0]);
  if (rc != 0) {
    ::close(in[1]);
    return -1;
  }
  // A short input fits the pipe; a failed write shows as the program's failure.
  if (!input.empty() && ::write(in[1], input.data(), input.size()) < 0) {
    ::close(in[1]);
    ::waitpid(pid, nullptr, 0);
    return -1;
  }
  ::close(in[1]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A signal or any failure above gives -1 and a non-zero exit gives its code; callers test only
  // for 0.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

const std::string kQuery = "Select PSuc from VENTAS_RECDESIG";

double MeasureOnce(const std::vector<std::string>& arguments, const std::string& input,
                   bool& failed) {
  auto start = std::chrono::steady_clock::now();
  // RunProgram is called first, so every run happens; the flag stays set once any run fails.
  failed = RunProgram(arguments, input) != 0 || failed;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The tool gets the folder holding Borvel.Ini and odbc.ini, then the query text.
std::vector<std::string> MorventoRun() { return {TheSetup().tool, TheSetup().folder, kQuery}; }
// -b runs isql in batch mode, reading statements from standard input; the password is the same one
// written to Borvel.Ini.
std::vector<std::string> IsqlRun() { return {"isql", "-b", "Bench", "kmx_root", kServicePassword}; }
// The Bench data source names no database, so isql selects it before the query.
std::string IsqlInput() { return std::string("Use ") + kDatabase + "\n" + kQuery + "\n"; }

void BM_MorventoProcess(benchmark::State& state) {
  if (!TheSetup().error.empty()) return state.SkipWithError(TheSetup().error.c_str());
  bool failed = false;
  // The measured time is dropped; the framework's real time already covers the run.
  for (auto _ : state) MeasureOnce(MorventoRun(), "", failed);
  if (failed) state.SkipWithError("morvento-sql-query failed");
}

void BM_BareOdbcProcess(benchmark::State& state) {
  if (!TheSetup().error.empty()) return state.SkipWithError(TheSetup().error.c_str());
  bool failed = false;
  for (auto _ : state) MeasureOnce(IsqlRun(), IsqlInput(), failed);
  if (failed) state.SkipWithError("isql failed");
}

// Both programs alternately, so that server and cache state drift hits both alike.
void BM_MorventoOverBareRatio(benchmark::State& state) {
  if (!TheSetup().error.empty()) return state.SkipWithError(TheSetup().error.c_str());
  bool failed = false;
  double ours = 0, bare = 0;
  for (auto _ : state) {
    // Each iteration runs ours, then isql, summing both times; 2.0 s for ours against 0.5 s for
    // isql over the 50 pairs gives a ratio of 4.
    ours += MeasureOnce(MorventoRun(), "", failed);
    bare += MeasureOnce(IsqlRun(), IsqlInput(), failed);
  }
  if (failed) return state.SkipWithError("a program failed");
  // 0 when no isql time was summed.
  state.counters["ratio"] = bare > 0 ? ours / bare : 0;
}

// The work happens in child processes, so wall time is what counts.
BENCHMARK(BM_MorventoProcess)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareOdbcProcess)->Unit(benchmark::kMillisecond)->UseRealTime();
// A fixed count of 50 pairs of runs.
BENCHMARK(BM_MorventoOverBareRatio)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(50);

}  // namespace
