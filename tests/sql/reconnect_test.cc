// A lost server is repaired by one reconnect. The test runs its own server (tools/mariadb.sh)
// on a free port, so that stopping it does not disturb the other tests of the run.
#include <gtest/gtest.h>
#include <cstdlib>

#include "common/machine_files.h"
#include "common/private_sql_server.h"
#include "common/sql_server_helper.h"
#include "common/temp_dir.h"
#include "platform/ini_file.h"
#include "platform/whole_file.h"
#include "sql/connection_setup.h"
#include "sql/sql_query.h"

namespace morvento::sql {
namespace {

TEST(ReconnectTest, LostServerIsRepairedByOneReconnect) {
  std::optional<testing::ServerAddress> shared = testing::TestServer();
  if (!shared) GTEST_SKIP() << "no test server: MORVENTO_MYSQL_PORT is not set (tools/test.sh)";
  testing::TempDir dir;
  const int port = testing::FreeLoopbackPort();
  ASSERT_NE(port, 0);
  testing::PrivateSqlServer server(dir.File("mariadb"), port);
  ASSERT_TRUE(server.Start());

  ::setenv("ODBCINI", dir.File("odbc.ini").c_str(), 1);
  platform::IniFile sources =
      platform::IniFile::Load(morvento::testing::MachineFiles(), dir.File("odbc.ini"));
  for (const char* name : {"Admin", "Run"}) {
    sources.Set(name, "Driver", testing::kDriverName);
    sources.Set(name, "SERVER", "127.0.0.1");
    sources.Set(name, "Port", std::to_string(port));
    sources.Set(name, "Charset", "latin1");
  }
  sources.Save(morvento::testing::MachineFiles());
  platform::WriteWholeFile(morvento::testing::MachineFiles(), dir.File("Borvel.Ini"),
                           std::string("[Instalacion]\nClaveServicio=") +
                               testing::kServicePassword + "\n[SQL_" + GetUserName() +
                               "]\nRun=127.0.0.1, , , kmx_sql_reconnect, 1, " +
                               std::to_string(port) + "\n");
  SqlContext context = MakeSqlContext(morvento::testing::MachineFiles(), dir.path(), dir.path());
  context.odbc_ini_path = dir.File("odbc.ini");
  ASSERT_EQ(CreaUserFennicBorvel(context, "Admin", shared->user, shared->password), "");
  {
    SqlDataSource admin;
    admin.data_source_name = "Admin";
    admin.user = shared->user;
    admin.password = shared->password;
    ASSERT_TRUE(admin.Connect());
    ASSERT_TRUE(admin.Execute("CREATE DATABASE kmx_sql_reconnect"));
    ASSERT_TRUE(
        admin.Execute("CREATE TABLE kmx_sql_reconnect.VENTAS_RECDESIG (KeyId INT "
                      "AUTO_INCREMENT PRIMARY KEY, PSuc VARCHAR(2))"));
    ASSERT_TRUE(
        admin.Execute("INSERT INTO kmx_sql_reconnect.VENTAS_RECDESIG (PSuc) VALUES "
                      "('01'), ('02')"));
  }
  ConnectSql(context, false, false);
  SqlQuery query(*context.data_source, context.catalogue, "VENTAS_RECDESIG", "RecDesig");
  ASSERT_TRUE(query.ReQuery("*"));
  ASSERT_EQ(query.RowCount(), 2u);

  std::vector<SqlError> errors;
  context.data_source->set_error_reporter([&](const SqlError& error) { errors.push_back(error); });

  // The server restarts under an open connection: the next statement meets a lost server, one
  // reconnect repairs it, and the connection statements and the database choice are redone.
  server.Stop();
  ASSERT_TRUE(server.Start());
  ASSERT_TRUE(query.ReQuery("*"));
  EXPECT_EQ(query.RowCount(), 2u);
  ASSERT_FALSE(errors.empty());
  EXPECT_TRUE(errors.front().IsServerGone()) << errors.front().what();
  EXPECT_TRUE(errors.front().native_error() == kLostConnection ||
              errors.front().native_error() == kServerGoneAway ||
              errors.front().native_error() == kConnectorLostConnection)
      << errors.front().native_error();
  EXPECT_EQ(context.data_source->QueryValue("Select Database()").value(), "kmx_sql_reconnect");
  EXPECT_EQ(context.data_source->QueryValue("Select @@collation_connection").value(), "latin1_bin");

  // Server gone for good: the one reconnect fails and the run ends.
  server.Stop();
  EXPECT_THROW(query.ReQuery("*"), RunAborted);
  ::unsetenv("ODBCINI");
}

}  // namespace
}  // namespace morvento::sql
