/*
 * Builds a demo site: the constructor writes the demo tables into a temporary folder, then
 * SetUpSql writes a per-site odbc.ini, creates a fresh database on the test server, runs the demo
 * scripts into it, appends the SQL section to Borvel.Ini and creates the service user. database_
 * is set only once every script statement has run, so sql_ready() and the destructor's DROP depend
 * on that point being reached. Records and SetField work on the DBF files directly. Ask runs the
 * program binary in a child process on a request file and reads back its response file.
 */
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "common/machine_files.h"
#include "common/sql_server_helper.h"
#include "demo_data.h"
#include "demo_schema.h"
#include "demo_site.h"
#include "demo_writer.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/ini_file.h"
#include "sql/connection_setup.h"
#include "xbase/area/work_areas.h"
#include "xbase/dbf/dbf_table.h"

namespace morvento::testing {

namespace {

// Both data sources point at the same server: the root one creates and drops the database, and the
// other is the one written into Borvel.Ini for the program's runs.
constexpr const char* kAdminDataSource = "DemoSiteRoot";
constexpr const char* kRunDataSource = "DemoSite";
// One fixed time is given to every table writer and reader here, so results do not depend on when
// the tests run.
const platform::FixedClock kClock(platform::CivilTime{2026, 3, 31, 18, 0, 0});

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

void WriteFile(const std::string& path, const std::string& text, bool append = false) {
  std::ofstream(path, std::ios::binary | (append ? std::ios::app : std::ios::trunc)) << text;
}

// The statements of a SQL script: comment lines dropped, split at each ";" that ends a line.
std::vector<std::string> ScriptStatements(const std::string& path) {
  std::istringstream in(ReadFile(path));
  std::vector<std::string> statements;
  std::string line, current;
  while (std::getline(in, line)) {
    // Only lines starting with "--" are dropped; a comment after code on the same line stays in
    // the statement.
    if (line.rfind("--", 0) == 0) continue;
    current += line + "\n";
    if (!line.empty() && line.back() == ';') {
      // current ends in ";\n", so cutting two bytes removes both the semicolon and the newline. A
      // ";" in the middle of a line never splits, and text after the last such line is never
      // returned.
      statements.push_back(current.substr(0, current.size() - 2));
      current.clear();
    }
  }
  return statements;
}

}  // namespace

DemoSite::DemoSite() {
  platform::PosixFileSystem fs;
  // Rows are generated for the site's data folder and written with the fixed clock.
  demo::WriteInstallation(demo::DemoTarget{dir_.path(), fs, kClock},
                          demo::GenerateDemoRows(demo::DataFolder(dir_.path())));
  // Ask writes its requests into "intercambio", and the response files are read from there.
  std::filesystem::create_directories(dir_.File("intercambio"));
  // SQL setup runs last and may stop at any step; the DBF side is complete either way, with
  // sql_ready() false.
  SetUpSql();
}

DemoSite::~DemoSite() {
  const std::optional<ServerAddress> server = TestServer();
  // Nothing is dropped when there is no server or SetUpSql never reached its end.
  if (!server || database_.empty()) return;
  if (std::unique_ptr<sql::SqlDataSource> admin =
          ConnectAsAdministrator(*server, kAdminDataSource)) {
    admin->Execute("DROP DATABASE IF EXISTS " + database_);
  }
}

void DemoSite::SetUpSql() {
  const std::optional<ServerAddress> server = TestServer();
  if (!server) return;
  // Setting ODBCINI for this process makes ODBC connections made from it read the sources written
  // below into the site's own file.
  const std::string odbc_ini = dir_.File("odbc.ini");
  ::setenv("ODBCINI", odbc_ini.c_str(), 1);
  platform::IniFile sources = platform::IniFile::Load(MachineFiles(), odbc_ini);
  // Both sources get the same driver, host, port and latin1 charset; only their names differ.
  for (const char* name : {kAdminDataSource, kRunDataSource}) {
    sources.Set(name, "Driver", kDriverName);
    sources.Set(name, "SERVER", server->host);
    sources.Set(name, "Port", server->port);
    sources.Set(name, "Charset", "latin1");
  }
  sources.Save(MachineFiles());
  std::unique_ptr<sql::SqlDataSource> admin = ConnectAsAdministrator(*server, kAdminDataSource);
  if (!admin) return;
  // The process id plus a process-wide counter keeps names apart across parallel test processes
  // and across sites in one process, e.g. "kmx_sql_demo4242_0" then "kmx_sql_demo4242_1".
  static std::atomic<int> counter{0};
  const std::string database =
      "kmx_sql_demo" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
  // On either failure database_ stays empty, so sql_ready() reports false.
  if (!admin->Execute("CREATE DATABASE " + database) || !admin->Execute("Use " + database)) {
    return;
  }
  const std::string tools = std::string(MORVENTO_DEMO_DIR) + "/";
  // The scripts run in this order, and the first failing statement ends setup with database_ still
  // empty.
  for (const char* script : {"demo_mysql.sql", "demo_queries.sql", "demo_statement.sql"}) {
    for (const std::string& statement : ScriptStatements(tools + script)) {
      if (!admin->Execute(statement)) return;
    }
  }
  // database_ is set only here, after every statement succeeded; the Borvel.Ini section and the
  // user creation come after it.
  database_ = database;
  // Appended to the Borvel.Ini the demo writer produced. The SQL section is keyed by the current
  // user name, and its value holds host, database and port in the positions shown, separated by ",
  // ".
  WriteFile(dir_.File("Borvel.Ini"),
            "[Instalacion]\r\nTipo_PC=1\r\nClaveServicio=" + std::string(kServicePassword) +
                "\r\n[SQL_" + sql::GetUserName() + "]\r\n" + kRunDataSource + "=" + server->host +
                ", , , " + database_ + ", 1, " + server->port + "\r\n",
            /*append=*/true);
  // Both folder arguments are the site's folder, and the context is pointed at the site's
  // odbc.ini.
  sql::SqlContext context = sql::MakeSqlContext(MachineFiles(), dir_.path(), dir_.path());
  context.odbc_ini_path = odbc_ini;
  sql::CreaUserFennicBorvel(context, kAdminDataSource, server->user, server->password);
}

std::string DemoSite::TableFile(const std::string& logical_name) const {
  const demo::DemoTable* table = demo::FindDemoTable(logical_name);
  // An unknown logical name throws instead of giving a path.
  if (table == nullptr) throw std::runtime_error("no demo table " + logical_name);
  return demo::TablePath(dir_.path(), *table);
}

std::vector<Record> DemoSite::Records(const std::string& logical_name) const {
  platform::PosixFileSystem fs;
  auto table =
      xbase::DbfTable::Open({fs, kClock}, TableFile(logical_name), xbase::ShareMode::kShared, true);
  std::vector<Record> out;
  std::vector<std::uint8_t> buffer(table->record_length());
  // Record numbers run from 1 up to record_count inclusive.
  for (std::uint32_t r = 1; r <= table->record_count(); ++r) {
    table->ReadRecord(r, buffer);
    Record& record = out.emplace_back();
    record.recno = r;
    // The first byte of a raw record is its deletion flag. A '*' record is still returned, marked
    // deleted.
    record.deleted = buffer[0] == '*';
    for (std::size_t f = 0; f < table->fields().size(); ++f) {
      record.fields[table->fields()[f].name] = table->GetValue(buffer, f);
    }
  }
  return out;
}

void DemoSite::SetField(const std::string& logical_name, const std::string& field,
                        const xbase::Value& value) const {
  platform::PosixFileSystem fs;
  xbase::WorkAreas areas({fs, kClock});
  // The table is opened exclusively under alias "T", and every record from GoTop to Eof gets the
  // value.
  xbase::WorkArea* area = areas.Use(TableFile(logical_name), "T", xbase::ShareMode::kExclusive);
  for (area->GoTop(); !area->Eof(); area->Skip(1)) area->FieldPut(field, value);
  areas.CloseAll();
}

std::string DemoSite::Ask(const std::string& request) const {
  // The counter gives each Ask in the process its own request and response file, so calls do not
  // overwrite each other.
  static std::atomic<int> counter{0};
  const std::string name = "intercambio/pos_" + std::to_string(counter++) + ".json";
  WriteFile(dir_.File(name), request);
  const pid_t pid = fork();
  if (pid == 0) {
    // The child exits 126 if it cannot enter the folder and 127 if exec fails. The parent ignores
    // the status, so either case shows up as an empty answer from ReadFile.
    if (chdir(dir_.path().c_str()) != 0) _exit(126);
    ::setenv("ODBCINI", dir_.File("odbc.ini").c_str(), 1);
    const std::string binary = std::string(MORVENTO_BINARY_DIR) + "/morvento";
    execl(binary.c_str(), binary.c_str(), name.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  std::string answer_name = name;
  // The first "pos" becomes "res": "intercambio/pos_3.json" is answered in
  // "intercambio/res_3.json".
  answer_name.replace(answer_name.find("pos"), 3, "res");
  return ReadFile(dir_.File(answer_name));
}

std::string DemoSite::TakeLog() const {
  // Matches "dd/dd/dddd" or "dd/dd/dd" plus a time at the start of the text or after a newline. $1
  // keeps that newline, so "31/03/2026 18:00:00 x" becomes "D T x".
  static const std::regex kStamp(R"((^|\n)\d\d/\d\d/(\d\d\d\d|\d\d) \d\d:\d\d:\d\d)");
  const std::string log = ReadFile(dir_.File("Morvento.Log"));
  // The log is truncated after reading, so the next TakeLog sees only new lines.
  WriteFile(dir_.File("Morvento.Log"), "");
  return std::regex_replace(log, kStamp, "$1D T");
}

}  // namespace morvento::testing
