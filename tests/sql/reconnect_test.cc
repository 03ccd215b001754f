// A lost server is repaired by one reconnect. The test runs its own server (tools/mariadb.sh)
// on a free port, so that stopping it does not disturb the other tests of the run.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "common/machine_files.h"
#include "common/sql_server_helper.h"
#include "common/temp_dir.h"
#include "platform/ini_file.h"
#include "platform/whole_file.h"
#include "sql/connection_setup.h"
#include "sql/sql_query.h"

namespace morvento::sql {
namespace {

const std::string kScript = std::string(MORVENTO_SOURCE_DIR) + "/tools/mariadb.sh";

int FreePort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  int port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    port = ntohs(address.sin_port);
  }
  ::close(fd);
  return port;
}

// A server of this test alone; stopped on destruction, also when the test fails.
class PrivateServer {
 public:
  PrivateServer(std::string folder, int port) : folder_(std::move(folder)), port_(port) {}
  ~PrivateServer() { Stop(); }

  bool Start() {
    running_ = Shell("export MORVENTO_MYSQL_PORT=" + std::to_string(port_) + "; mariadb_start '" +
                     folder_ + "' >/dev/null");
    return running_;
  }
  void Stop() {
    if (!running_) return;
    Shell("export MORVENTO_MYSQL_DIR='" + folder_ + "' MORVENTO_MYSQL_SOCKET='" + folder_ +
          "/mysqld.sock'; mariadb_stop");
    running_ = false;
  }

 private:
  bool Shell(const std::string& commands) {
    std::string line = "bash -c \"source '" + kScript + "'; " + commands + "\"";
    return std::system(line.c_str()) == 0;
  }
  std::string folder_;
  int port_;
  bool running_ = false;
};

TEST(ReconnectTest, LostServerIsRepairedByOneReconnect) {
  std::optional<testing::ServerAddress> shared = testing::TestServer();
  if (!shared) GTEST_SKIP() << "no test server: MORVENTO_MYSQL_PORT is not set (tools/test.sh)";
  testing::TempDir dir;
  const int port = FreePort();
  ASSERT_NE(port, 0);
  PrivateServer server(dir.File("mariadb"), port);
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
