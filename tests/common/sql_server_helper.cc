/*
 * Sets up each SQL test against the run's server. TestServer reads the address from the
 * environment. SetUp points ODBCINI at the test's own odbc.ini, adds the administrator's data
 * source, creates a database named for the process and a counter, and writes Borvel.Ini before
 * building a context. TearDown drops that database and unsets ODBCINI. AddDataSource and
 * WriteSettings rewrite the files that MakeContext and ConnectedContext read.
 */
#include "common/sql_server_helper.h"

#include <atomic>
#include <cstdlib>
#include <fstream>

#include "common/machine_files.h"
#include "platform/command.h"
#include "platform/ini_file.h"
#include "platform/user.h"

namespace morvento::testing {

std::optional<ServerAddress> TestServer() {
  const char* port = std::getenv("MORVENTO_MYSQL_PORT");
  if (port == nullptr) return std::nullopt;
  auto value = [](const char* name, const char* fallback) {
    const char* v = std::getenv(name);
    return std::string(v != nullptr ? v : fallback);
  };
  return ServerAddress{value("MORVENTO_MYSQL_HOST", "127.0.0.1"), port,
                       value("MORVENTO_MYSQL_USER", "root"), value("MORVENTO_MYSQL_PASSWORD", "")};
}

std::unique_ptr<sql::SqlDataSource> ConnectAsAdministrator(const ServerAddress& server,
                                                           const std::string& data_source_name) {
  auto admin = std::make_unique<sql::SqlDataSource>();
  admin->data_source_name = data_source_name;
  admin->user = server.user;
  admin->password = server.password;
  admin->abort_on_errors = false;
  if (!admin->Connect()) return nullptr;
  return admin;
}

void SqlServerTest::SetUp() {
  server_ = TestServer();
  // GTEST_SKIP leaves SetUp at once, so the test body is skipped and TearDown finds admin_ null.
  if (!server_) GTEST_SKIP() << "no test server: MORVENTO_MYSQL_PORT is not set (tools/test.sh)";
  dir_ = std::make_unique<TempDir>();
  // ODBCINI must point into the test's folder before the data source is written and the first
  // connection is made, because ConnectAsAdministrator finds kRootDataSource through it.
  platform::SetEnvironmentValue("ODBCINI", dir_->File("odbc.ini"));
  AddDataSource(kRootDataSource, server_->port);
  // The process id separates test programs that run in parallel, and the counter separates tests
  // within one program: the second test of process 4242 uses kmx_sql_t4242_1.
  static std::atomic<int> counter{0};
  database_ =
      "kmx_sql_t" + std::to_string(platform::CurrentProcessId()) + "_" + std::to_string(counter++);
  admin_ = ConnectAsAdministrator(*server_, kRootDataSource);
  ASSERT_NE(admin_, nullptr) << "cannot connect as the server's administrator";
  // An ASSERT stops SetUp but TearDown still runs, so a database that was created is still
  // dropped.
  ASSERT_TRUE(admin_->Execute("CREATE DATABASE " + database_)) << admin_->last_error()->what();
  ASSERT_TRUE(admin_->Execute("Use " + database_));
  admin_->database = database_;
  // Borvel.Ini has to exist, even without a user section, before MakeContext reads the test
  // folder.
  WriteSettings({});
  sql::SqlContext context = MakeContext();
  // The assertion requires an empty answer from CreaUserFennicBorvel.
  ASSERT_EQ(sql::CreaUserFennicBorvel(context, kRootDataSource, server_->user, server_->password),
            "");
}

void SqlServerTest::TearDown() {
  // admin_ is null after a skip or a failed connection, so the drop is attempted only on a live
  // connection, and its result is ignored.
  if (admin_ && admin_->connected()) admin_->Execute("DROP DATABASE IF EXISTS " + database_);
  admin_.reset();
  platform::RemoveEnvironmentValue("ODBCINI");
}

void SqlServerTest::AddDataSource(const std::string& name, const std::string& port) {
  // The file is loaded first so that data sources written earlier, such as kRootDataSource,
  // survive when another one is added.
  platform::IniFile sources = platform::IniFile::Load(MachineFiles(), dir_->File("odbc.ini"));
  sources.Set(name, "Driver", kDriverName);
  sources.Set(name, "SERVER", server_->host);
  sources.Set(name, "Port", port);
  sources.Set(name, "Charset", "latin1");
  sources.Save(MachineFiles());
}

void SqlServerTest::WriteSettings(const std::vector<std::string>& user_entries,
                                  const std::string& database) {
  // trunc makes each call replace the whole file, so only the last call's user entries remain;
  // lines end in CRLF.
  std::ofstream out(dir_->File("Borvel.Ini"), std::ios::binary | std::ios::trunc);
  out << "[Instalacion]\r\nTipo_PC=1\r\nClaveServicio=" << kServicePassword << "\r\n";
  // An empty `database` stands for the test's own database.
  out << "[HOST]\r\nNameHost=" << server_->host
      << "\r\nNamedbsql=" << (database.empty() ? database_ : database)
      << "\r\nPuertoSql=" << server_->port << "\r\n";
  // The user section is named after sql::GetUserName and is written only when there are entries.
  if (!user_entries.empty()) {
    out << "[SQL_" << sql::GetUserName() << "]\r\n";
    for (const std::string& entry : user_entries) out << entry << "\r\n";
  }
}

sql::SqlContext SqlServerTest::MakeContext() {
  // Both folder arguments are the test folder, and odbc_ini_path is then pointed at the test's
  // odbc.ini.
  sql::SqlContext context = sql::MakeSqlContext(MachineFiles(), dir_->path(), dir_->path());
  context.odbc_ini_path = dir_->File("odbc.ini");
  return context;
}

void SqlServerTest::Run(const std::string& statement) {
  ASSERT_TRUE(admin_->Execute(statement)) << statement << ": " << admin_->last_error()->what();
}

sql::SqlContext SqlServerTest::ConnectedContext() {
  AddDataSource("TestDs", server_->port);
  // Adds the data source TestDs and one user entry naming it with the server's host, the test
  // database and the port, so that ConnectSql connects to the test database.
  WriteSettings({"TestDs=" + server_->host + ", , , " + database_ + ", 1, " + server_->port});
  sql::SqlContext context = MakeContext();
  sql::ConnectSql(context);
  return context;
}

}  // namespace morvento::testing
