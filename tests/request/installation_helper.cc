/*
 * Builds a throwaway installation and starts the program binary against it. The constructor
 * creates the DBF tables through the POSIX file system with a fixed clock, fills them, indexes
 * them and closes every area before the SQL set-up. The SQL set-up is optional: `database_` is set
 * only once a database really exists. `sql_ready`, `RunSql` and the destructor all depend on that,
 * so a run without a test server leaves them inert.
 */
#include "request/installation_helper.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "common/machine_files.h"
#include "common/sql_server_helper.h"
#include "platform/clock.h"
#include "platform/command.h"
#include "platform/file_system.h"
#include "platform/ini_file.h"
#include "platform/user.h"
#include "sql/connection_setup.h"
#include "xbase/area/area_index.h"
#include "xbase/area/work_areas.h"

namespace morvento::testing {

namespace {

using xbase::FieldDefinition;
using xbase::ShareMode;
using xbase::Value;

void WriteText(const std::string& path, const std::string& text) {
  // Binary mode keeps the "\r\n" endings exactly as given, and truncation replaces any earlier
  // content.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

}  // namespace

std::string MorventoBinary() { return std::string(MORVENTO_BINARY_DIR) + "/morvento"; }

int RunProgram(const std::string& folder, const std::vector<std::string>& args) {
  // The program finds its data sources in the installation's own odbc.ini.
  platform::SetEnvironmentValue("ODBCINI", folder + "/odbc.ini");
  // The binary path becomes argument zero, followed by the caller's arguments in order.
  std::vector<std::string> arguments = {MorventoBinary()};
  arguments.insert(arguments.end(), args.begin(), args.end());
  return platform::RunProgramIn(arguments, folder);
}

Installation::Installation(const std::vector<Customer>& customers, const std::string& netuse) {
  platform::PosixFileSystem fs;
  platform::FixedClock clock({2024, 5, 31, 10, 0, 0});
  xbase::TableContext context{fs, clock};
  // The Ventas folder must exist before the two DBF tables are created inside it.
  std::filesystem::create_directories(base() + "/Ventas");

  xbase::DbfTable::Create(context, dir_.File("CLAVE.CFG"),
                          {{"MAINPATH", 'C', 120},
                           {"SUCURSAL", 'C', 2},
                           {"PTOVTA", 'C', 4},
                           {"NETUSE", 'C', 200},
                           {"CNAMETEM", 'C', 8}});
  xbase::DbfTable::Create(context, base() + "/Ventas/FACTURAS.DBF",
                          {{"FCOD", 'C', 8}, {"FTOTAL", 'N', 12, 2}});
  xbase::DbfTable::Create(context, base() + "/Ventas/Clientes.dbf",
                          {{"CCOD", 'C', 6},
                           {"CRASO", 'C', 30},
                           {"CSALDO", 'N', 12, 2},
                           {"CALTA", 'D', 8},
                           {"CACTIVO", 'L', 1},
                           {"COBSE", 'M', 10}});
  xbase::WorkAreas areas(context);
  xbase::WorkArea* clave = areas.Use(dir_.File("CLAVE.CFG"), "CLAVE", ShareMode::kExclusive);
  // CLAVE.CFG gets exactly one record, filled field by field below.
  clave->AppendBlank();
  // MAINPATH is written the way the business system writes it; the folder has no drive.
  clave->FieldPut("MAINPATH", Value(" " + base() + "\\ "));
  clave->FieldPut("SUCURSAL", Value("00"));
  clave->FieldPut("PTOVTA", Value("0001"));
  clave->FieldPut("NETUSE", Value(netuse));
  xbase::WorkArea* cli =
      areas.Use(base() + "/Ventas/Clientes.dbf", "CLIENTES", ShareMode::kExclusive);
  for (const Customer& c : customers) {
    cli->AppendBlank();
    cli->FieldPut("CCOD", Value(c.code));
    cli->FieldPut("CRASO", Value(c.name));
    cli->FieldPut("CSALDO", Value(c.balance));
    // CALTA and CACTIVO are the same for every customer; only the four `Customer` fields vary.
    cli->FieldPut("CALTA", Value(xbase::Date::FromCivil(2024, 3, 7)));
    cli->FieldPut("CACTIVO", Value(true));
    cli->FieldPut("COBSE", Value(c.notes));
  }
  // Both tags are built after all the appends, one on the code and one on the upper-cased name.
  cli->IndexOn({"CliCod", "CCOD", "", false, false});
  cli->IndexOn({"CliNom", "UPPER(CRASO)", "", false, false});
  areas.CloseAll();
  SetUpSql();
}

namespace {

constexpr const char* kAdminDataSource = "MorventoE2ERoot";
constexpr const char* kRunDataSource = "MorventoE2E";

}  // namespace

void Installation::WriteDataSource(const std::string& name, const std::string& port) const {
  const std::optional<ServerAddress> server = TestServer();
  // The file is loaded before the entry is set, so a second call adds its section beside the first
  // instead of replacing the file.
  platform::IniFile sources = platform::IniFile::Load(MachineFiles(), dir_.File("odbc.ini"));
  sources.Set(name, "Driver", kDriverName);
  sources.Set(name, "SERVER", server ? server->host : "127.0.0.1");
  sources.Set(name, "Port", port);
  sources.Set(name, "Charset", "latin1");
  sources.Save(MachineFiles());
}

// Without a test server the installation has no SQL side: its runs end at the SQL start-up.
void Installation::SetUpSql() {
  const std::optional<ServerAddress> server = TestServer();
  if (!server) return;
  // The environment points at this folder's odbc.ini, and both data sources are written into it
  // before the administrator connects.
  platform::SetEnvironmentValue("ODBCINI", dir_.File("odbc.ini"));
  WriteDataSource(kAdminDataSource, server->port);
  WriteDataSource(kRunDataSource, server->port);
  std::unique_ptr<sql::SqlDataSource> admin = ConnectAsAdministrator(*server, kAdminDataSource);
  // Each early return leaves `database_` empty, so `sql_ready()` is false and `RunSql` and the
  // destructor do nothing.
  if (!admin) return;
  static std::atomic<int> counter{0};
  // The process id keeps names apart across test processes, and the static counter keeps them
  // apart within one: process 4321's third installation gets "kmx_sql_e4321_2".
  const std::string database =
      "kmx_sql_e" + std::to_string(platform::CurrentProcessId()) + "_" + std::to_string(counter++);
  if (!admin->Execute("CREATE DATABASE " + database)) return;
  database_ = database;
  // The entry for the run data source lists the host, two empty fields, the database, 1 and the
  // port. With port 3306 it reads "MorventoE2E=<host>, , , kmx_sql_e4321_2, 1, 3306".
  WriteText(dir_.File("Borvel.Ini"),
            "[Instalacion]\r\nTipo_PC=1\r\nClaveServicio=" + std::string(kServicePassword) +
                "\r\n[SQL_" + sql::GetUserName() + "]\r\n" + kRunDataSource + "=" + server->host +
                ", , , " + database_ + ", 1, " + server->port + "\r\n");
  sql::SqlContext context = sql::MakeSqlContext(MachineFiles(), dir_.path(), dir_.path());
  // The context is built on the folder for both paths, then told to read this folder's odbc.ini.
  context.odbc_ini_path = dir_.File("odbc.ini");
  sql::CreaUserFennicBorvel(context, kAdminDataSource, server->user, server->password);
  // Each statement opens its own administrator connection; a failure here does not undo the
  // database already created.
  RunSql(
      "CREATE TABLE PRINCIPA_SQLCLONE (KeyId INT AUTO_INCREMENT PRIMARY KEY, "
      "SNombre VARCHAR(40), SKey VARCHAR(20))");
  RunSql("CREATE TABLE VENTAS_PARAMVE2 (KeyId INT AUTO_INCREMENT PRIMARY KEY, PMonoFacA DATE)");
  RunSql("INSERT INTO VENTAS_PARAMVE2 (PMonoFacA) VALUES ('2022-01-01')");
}

bool Installation::RunSql(const std::string& statement) const {
  const std::optional<ServerAddress> server = TestServer();
  if (!server || database_.empty()) return false;
  std::unique_ptr<sql::SqlDataSource> admin = ConnectAsAdministrator(*server, kAdminDataSource);
  // Short-circuit order: the statement runs only if the connection and the switch to the database
  // both succeed.
  return admin && admin->Execute("Use " + database_) && admin->Execute(statement);
}

void Installation::PointSqlAtUnreachableServer() const {
  // Port 1 on loopback: nothing listens there, the connect is refused at once.
  WriteDataSource(kRunDataSource, "1");
  // Without a test server there is no Borvel.Ini yet, so one is written pointing at port 1; an
  // existing entry with the real database is kept.
  if (!Read("Borvel.Ini")) {
    WriteText(dir_.File("Borvel.Ini"), "[SQL_" + sql::GetUserName() + "]\r\n" + kRunDataSource +
                                           "=127.0.0.1, , , kmx_sql_x, 1, 1\r\n");
  }
}

Installation::~Installation() {
  const std::optional<ServerAddress> server = TestServer();
  // Nothing is dropped unless this object created the database; a failed connection or drop is
  // ignored.
  if (!server || database_.empty()) return;
  if (std::unique_ptr<sql::SqlDataSource> admin =
          ConnectAsAdministrator(*server, kAdminDataSource)) {
    admin->Execute("DROP DATABASE IF EXISTS " + database_);
  }
}

int Installation::Run(const std::string& request_name, const std::string& request_text) const {
  WriteText(dir_.File(request_name), request_text);
  return RunProgram(dir_.path(), {request_name});
}

int Installation::RunWithoutArgument() const { return RunProgram(dir_.path(), {}); }

int Installation::RunOn(const std::string& request_name) const {
  return RunProgram(dir_.path(), {request_name});
}

std::optional<std::string> Installation::Read(const std::string& name) const {
  std::ifstream in(dir_.File(name), std::ios::binary);
  // A missing or unopenable file gives nothing, while an existing empty file gives an empty
  // string.
  if (!in) return std::nullopt;
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

std::string Installation::MaskedLog() const {
  // The pattern matches a stamp at the start of the text or after a newline, with a four- or
  // two-digit year. Capture group 1 keeps that newline, so "12/34/56 07:08:09 x" becomes "D T x".
  static const std::regex kStamp(R"((^|\n)\d\d/\d\d/(\d\d\d\d|\d\d) \d\d:\d\d:\d\d)");
  return std::regex_replace(Read("Morvento.Log").value_or(""), kStamp, "$1D T");
}

void Installation::RemoveFacturas() const {
  // An already missing file is not an error; the call then returns false.
  std::filesystem::remove(base() + "/Ventas/FACTURAS.DBF");
}

}  // namespace morvento::testing
