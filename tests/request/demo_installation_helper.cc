/*
 * Builds a demo installation in a temporary folder for end-to-end runs of the program. The
 * constructor writes the generated dBase tables first, then SetUpSql, when a test server is
 * configured, writes an odbc.ini with two data sources, creates a database with a name unique to
 * the process and call, loads the demo's SQL files into it and appends the connection entry to
 * Borvel.Ini. database_ is set only once every statement has loaded, and RunSql, QuerySql and the
 * destructor do nothing while it is empty. Run writes a request file and starts the program in the
 * folder, and the free functions read dBase records and check answer files with Python's JSON
 * parser.
 */
#include "request/demo_installation_helper.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/machine_files.h"
#include "common/sql_server_helper.h"
#include "demo_data.h"
#include "demo_writer.h"
#include "platform/clock.h"
#include "platform/command.h"
#include "platform/file_system.h"
#include "platform/ini_file.h"
#include "request/installation_helper.h"
#include "sql/connection_setup.h"
#include "xbase/dbf/dbf_table.h"

namespace morvento::testing {

namespace {

// The data sources are named after the server's port: unixODBC keeps what it read of a data
// source for a while, by name, whatever odbc.ini it came from, so a name must not be used for
// two servers in one process.
std::string AdminDataSource(const ServerAddress& server) { return "DemoE2ERoot" + server.port; }
std::string RunDataSource(const ServerAddress& server) { return "DemoE2E" + server.port; }
// The tables' last-update date, as morvento-demo writes them.
const platform::FixedClock kDemoClock(platform::CivilTime{2026, 3, 31, 18, 0, 0});

// Reads the whole file as bytes; a missing file gives an empty text, because the failed stream is
// not checked.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

// The statements of a SQL file: comment lines dropped, split at each ";" (the demo's files
// hold no ";" inside a literal).
std::vector<std::string> Statements(const std::string& path) {
  // Only lines starting with "--" at the first column are dropped; text after the last ";" is
  // discarded, and pieces made only of spaces and newlines are skipped.
  std::istringstream in(ReadText(path));
  std::string line, text;
  while (std::getline(in, line)) {
    if (line.rfind("--", 0) != 0) text += line + "\n";
  }
  std::vector<std::string> statements;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find(';', start)) != std::string::npos; start = end + 1) {
    const std::string statement = text.substr(start, end - start);
    if (statement.find_first_not_of(" \n") != std::string::npos) statements.push_back(statement);
  }
  return statements;
}

}  // namespace

DemoInstallation::DemoInstallation() {
  platform::PosixFileSystem fs;
  demo::WriteInstallation(demo::DemoTarget{dir_.path(), fs, kDemoClock},
                          demo::GenerateDemoRows(demo::DataFolder(dir_.path())));
  SetUpSql();
}

DemoInstallation::~DemoInstallation() {
  const std::optional<ServerAddress> server = TestServer();
  if (!server || database_.empty()) return;
  if (std::unique_ptr<sql::SqlDataSource> admin =
          ConnectAsAdministrator(*server, AdminDataSource(*server))) {
    admin->Execute("DROP DATABASE IF EXISTS " + database_);
  }
}

void DemoInstallation::SetUpSql() {
  const std::optional<ServerAddress> server = TestServer();
  if (!server) return;
  const std::string odbc_ini = dir_.File("odbc.ini");
  ::setenv("ODBCINI", odbc_ini.c_str(), 1);
  platform::IniFile sources = platform::IniFile::Load(MachineFiles(), odbc_ini);
  for (const std::string& name : {AdminDataSource(*server), RunDataSource(*server)}) {
    sources.Set(name, "Driver", kDriverName);
    sources.Set(name, "SERVER", server->host);
    sources.Set(name, "Port", server->port);
    // Both data sources get the same server settings; they differ only in their names.
    sources.Set(name, "Charset", "latin1");
  }
  sources.Save(MachineFiles());
  std::unique_ptr<sql::SqlDataSource> admin =
      ConnectAsAdministrator(*server, AdminDataSource(*server));
  if (!admin) return;
  // The process id plus a counter shared by every installation keeps names apart across
  // installations and across processes on one server, for example "kmx_sql_d4242_0" and then
  // "kmx_sql_d4242_1".
  static std::atomic<int> counter{0};
  const std::string database =
      "kmx_sql_d" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
  // On any failure from here on, database_ stays empty, so sql_ready() is false and the destructor
  // drops nothing.
  if (!admin->Execute("CREATE DATABASE " + database) || !admin->Execute("Use " + database)) return;
  for (const char* file : {"/demo_mysql.sql", "/demo_queries.sql", "/demo_orders.sql"}) {
    for (const std::string& statement : Statements(std::string(MORVENTO_DEMO_SQL_DIR) + file)) {
      if (!admin->Execute(statement)) return;
    }
  }
  database_ = database;
  // Opened for appending, so what WriteInstallation already put in Borvel.Ini stays; the entry
  // names the run data source, the host, the database and the port, with CRLF line ends.
  std::ofstream(dir_.File("Borvel.Ini"), std::ios::binary | std::ios::app)
      << "[Instalacion]\r\nTipo_PC=1\r\nClaveServicio=" << kServicePassword << "\r\n[SQL_"
      << sql::GetUserName() << "]\r\n"
      << RunDataSource(*server) << "=" << server->host << ", , , " << database_ << ", 1, "
      << server->port << "\r\n";
  sql::SqlContext context = sql::MakeSqlContext(MachineFiles(), dir_.path(), dir_.path());
  context.odbc_ini_path = odbc_ini;
  // The last step runs the SQL layer's user setup through the admin data source with the server's
  // credentials, once the database and its tables exist.
  sql::CreaUserFennicBorvel(context, AdminDataSource(*server), server->user, server->password);
}

std::string DemoInstallation::DataFile(const std::string& relative) const {
  return demo::DataFolder(dir_.path()) + "/" + relative;
}

int DemoInstallation::Run(const std::string& request_name, const std::string& request_text) const {
  // Truncated, so a request name used again holds only the new request.
  std::ofstream(dir_.File(request_name), std::ios::binary | std::ios::trunc) << request_text;
  return RunProgram(dir_.path(), {request_name});
}

std::optional<std::string> DemoInstallation::Read(const std::string& name) const {
  // nullopt tells a missing file apart from an empty one.
  if (!std::filesystem::exists(dir_.File(name))) return std::nullopt;
  return ReadText(dir_.File(name));
}

std::vector<std::string> DemoInstallation::TempFiles() const {
  std::vector<std::string> names;
  // A missing GTemp gives an empty list; the names come in the directory's own order.
  if (!std::filesystem::exists(dir_.File("GTemp"))) return names;
  for (const auto& entry : std::filesystem::directory_iterator(dir_.File("GTemp"))) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

bool DemoInstallation::RunSql(const std::string& statement) const {
  const std::optional<ServerAddress> server = TestServer();
  if (!server || database_.empty()) return false;
  std::unique_ptr<sql::SqlDataSource> admin =
      ConnectAsAdministrator(*server, AdminDataSource(*server));
  // Each call opens a fresh admin connection and selects the database first; it is false when the
  // connection, the Use or the statement fails.
  return admin && admin->Execute("Use " + database_) && admin->Execute(statement);
}

std::vector<std::vector<std::string>> DemoInstallation::QuerySql(
    const std::string& statement) const {
  std::vector<std::vector<std::string>> rows;
  const std::optional<ServerAddress> server = TestServer();
  if (!server || database_.empty()) return rows;
  std::unique_ptr<sql::SqlDataSource> admin =
      ConnectAsAdministrator(*server, AdminDataSource(*server));
  if (!admin || !admin->Execute("Use " + database_)) return rows;
  for (const auto& row : admin->QueryArray(statement)) {
    std::vector<std::string>& out = rows.emplace_back();
    // NULL cells become "", so they cannot be told apart from empty texts.
    for (const auto& cell : row) out.push_back(cell ? *cell : std::string());
  }
  return rows;
}

std::vector<std::map<std::string, xbase::Value>> ReadRecords(const std::string& dbf_path) {
  platform::PosixFileSystem fs;
  // A table that cannot be opened gives an empty list, the same as a table with no records.
  auto table = xbase::DbfTable::Open({fs, kDemoClock}, dbf_path, xbase::ShareMode::kShared, true);
  std::vector<std::map<std::string, xbase::Value>> out;
  if (table == nullptr) return out;
  std::vector<std::uint8_t> buffer(table->record_length());
  for (std::uint32_t r = 1; r <= table->record_count(); ++r) {
    table->ReadRecord(r, buffer);
    auto& record = out.emplace_back();
    for (std::size_t f = 0; f < table->fields().size(); ++f) {
      record[table->fields()[f].name] = table->GetValue(buffer, f);
    }
  }
  return out;
}

bool EveryLineIsJson(const std::string& file) {
  // Takes a file path, not the text, and opens it with newline='' so that each CRLF reaches the
  // split intact.
  const platform::CommandResult r = platform::RunCommand(
      {"python3", "-c",
       "import json,sys\n"
       "for line in open(sys.argv[1], encoding='cp1252', newline='').read().split('\\r\\n'):\n"
       "    if line: assert isinstance(json.loads(line), dict), line\n"
       "print('ok')",
       file});
  return r.exit_code == 0 && r.output == "ok\n";
}

}  // namespace morvento::testing
