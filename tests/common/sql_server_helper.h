// The private MariaDB server of the test run (tools/mariadb.sh exports MORVENTO_MYSQL_*), seen
// through ODBC the way the program sees it: each test gets its own folder with its own
// odbc.ini, "Borvel.Ini" and a database of its own, dropped at the end.
#ifndef MORVENTO_TESTS_COMMON_SQL_SERVER_HELPER_H_
#define MORVENTO_TESTS_COMMON_SQL_SERVER_HELPER_H_

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/temp_dir.h"
#include "sql/connection_setup.h"
#include "sql/data_source.h"

namespace morvento::testing {

struct ServerAddress {
  std::string host;
  std::string port;
  std::string user;
  std::string password;
};

// nullopt when the run has no server (the tests then skip, saying so).
std::optional<ServerAddress> TestServer();

// The server's administrator connected through `data_source_name` (a data source of the current
// ODBCINI), errors answered rather than raised; nullptr when it cannot connect.
std::unique_ptr<sql::SqlDataSource> ConnectAsAdministrator(const ServerAddress& server,
                                                           const std::string& data_source_name);

inline constexpr const char* kServicePassword = "svc-Morvento-7";
inline constexpr const char* kRootDataSource = "MorventoRoot";
inline constexpr const char* kDriverName = "MariaDB Unicode";

// A test with a server: its folder, ODBCINI pointing into it, a data source for the server's
// administrator, the service account, and a fresh database.
class SqlServerTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes a data source into the test's odbc.ini (server, port, Charset=latin1).
  void AddDataSource(const std::string& name, const std::string& port);
  // Writes "Borvel.Ini" with the service password, the HOST values and these lines of the
  // user's section (each "name=fields").
  void WriteSettings(const std::vector<std::string>& user_entries,
                     const std::string& database = "");
  // A context over the test's folder, connected through FindSqlConexion when `connect`.
  sql::SqlContext MakeContext();
  // An administrator connection with the test database selected.
  sql::SqlDataSource& Admin() { return *admin_; }
  // Runs statements as administrator in the test database; fails the test on an error.
  void Run(const std::string& statement);
  // A connected run context whose data source uses the test database.
  sql::SqlContext ConnectedContext();

  std::optional<ServerAddress> server_;
  std::unique_ptr<TempDir> dir_;
  std::string database_;
  std::unique_ptr<sql::SqlDataSource> admin_;
};

}  // namespace morvento::testing

#endif  // MORVENTO_TESTS_COMMON_SQL_SERVER_HELPER_H_
