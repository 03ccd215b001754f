/*
 * Runs the SQL connection setup against the test server prepared by SqlServerTest. The first
 * checks cover how the user's data-source entry is created in the settings file and ODBC file, and
 * which session settings hold after connecting. Others cover which of several entries is used, and
 * the status code, abort and error-file text of each failure. The mirror list read on connect,
 * database lookups and free-name choice, the service accounts, and updates sent to every
 * configured database are checked last.
 */
#include <gtest/gtest.h>

#include "common/machine_files.h"
#include "common/sql_server_helper.h"
#include "platform/ini_file.h"
#include "platform/whole_file.h"
#include "sql/connection_setup.h"
#include "xbase/core/text.h"

namespace morvento::sql {
namespace {

using testing::SqlServerTest;
using xbase::operator""_cp1252;

class ConnectionTest : public SqlServerTest {};

TEST_F(ConnectionTest, FirstEntryIsCreatedThenUsed) {
  SqlContext context = MakeContext();
  // With no entry for this user yet, one named MVtoDJ is created for the test database and the
  // status is "Ok".
  ASSERT_EQ(FindSqlConexion(context), "Ok");
  EXPECT_EQ(context.data_source->data_source_name, "MVtoDJ");
  EXPECT_EQ(context.data_source->database, database_);

  platform::IniFile settings =
      platform::IniFile::Load(morvento::testing::MachineFiles(), dir_->File("Borvel.Ini"));
  // The entry's comma-separated fields are host, user, password, database, active flag and port;
  // user and password are left empty.
  EXPECT_EQ(settings.Get(context.UserSection(), "MVtoDJ"),
            server_->host + ", , , " + database_ + ", 1, " + server_->port);
  // The rest of the settings file survives the new entry.
  EXPECT_EQ(settings.Get("Instalacion", "ClaveServicio"), testing::kServicePassword);
  EXPECT_EQ(settings.Get("HOST", "PuertoSql"), server_->port);
  platform::IniFile sources =
      platform::IniFile::Load(morvento::testing::MachineFiles(), dir_->File("odbc.ini"));
  EXPECT_EQ(sources.Get("MVtoDJ", "SERVER"), server_->host);
  EXPECT_EQ(sources.Get("MVtoDJ", "Port"), server_->port);
  EXPECT_EQ(sources.Get("MVtoDJ", "UID"), "");
  EXPECT_EQ(sources.Get("MVtoDJ", "Charset"), "latin1");
  EXPECT_EQ(sources.Get("MVtoDJ", "Description"), "Conector ODBC para FennicBorvel");
  EXPECT_EQ(sources.Get("ODBC Data Sources", "MVtoDJ"), testing::kDriverName);
  // The connection has the test database selected even though the data source itself names none.
  EXPECT_EQ(context.data_source->QueryValue("Select Database()").value(), database_);
}

TEST_F(ConnectionTest, EnvironmentStatementsRunOnConnect) {
  SqlContext context = ConnectedContext();
  SqlDataSource& ds = *context.data_source;
  // Each value comes from statements run at connect time; 172800 seconds of wait timeout is two
  // days.
  EXPECT_EQ(ds.QueryValue("Select @@collation_connection").value(), "latin1_bin");
  EXPECT_EQ(ds.QueryValue("Select @@session.wait_timeout").value(), "172800");
  EXPECT_EQ(ds.QueryValue("Select @@character_set_connection").value(), "latin1");
}

struct EntryCase {
  std::vector<std::string> entries;  // name=active flag
  std::string expected;
};

TEST_F(ConnectionTest, LastActiveEntryWinsElseTheFirst) {
  // The last entry with flag 1 is used, and when none is active the first is used. For example,
  // {A=1, B=0, C=0} gives A, and {A=0} gives A.
  const EntryCase cases[] = {
      {{"A=0", "B=1"}, "B"},
      {{"A=1", "B=1"}, "B"},
      {{"A=0"}, "A"},
      {{"A=1", "B=0", "C=0"}, "A"},
  };
  for (const EntryCase& c : cases) {
    std::vector<std::string> lines;
    for (const std::string& entry : c.entries) {
      std::string name = entry.substr(0, entry.find('='));
      // Each entry name needs a data source of the same name in the ODBC file to connect through.
      AddDataSource(name, server_->port);
      // A wrong stored user and password: they play no part in the connection.
      lines.push_back(name + "=" + server_->host + ", nobody, 0BADF00D, " + database_ + ", " +
                      entry.substr(entry.find('=') + 1) + ", " + server_->port);
    }
    WriteSettings(lines);
    SqlContext context = MakeContext();
    EXPECT_EQ(FindSqlConexion(context), "Ok");
    EXPECT_EQ(context.data_source->data_source_name, c.expected);
  }
}

std::string ErrorText(const testing::TempDir& dir) {
  return platform::ReadWholeFile(morvento::testing::MachineFiles(), dir.File("Error.txt"))
      .value_or("<none>");
}

TEST_F(ConnectionTest, ServerNotReachableIsFlAndEndsTheRun) {
  AddDataSource("Dead", "1");  // nothing listens on port 1
  WriteSettings({"Dead=" + server_->host + ", , , " + database_ + ", 1, 1"});
  SqlContext context = MakeContext();
  // Fl marks a server that cannot be reached; CheckSqlState then ends the run with RunAborted
  // after writing the message.
  EXPECT_EQ(FindSqlConexion(context), "Fl");
  EXPECT_THROW(CheckSqlState(context), RunAborted);
  EXPECT_EQ(ErrorText(*dir_),
            "No se puede conectar al Servidor de Datos.\r\nComuníquese con el Administrador del "
            "Sistema."_cp1252);
}

TEST_F(ConnectionTest, MissingDatabaseIsX3AndEndsTheRun) {
  AddDataSource("NoDb", server_->port);
  WriteSettings({"NoDb=" + server_->host + ", , , kmx_sql_absent_db, 1, " + server_->port});
  SqlContext context = MakeContext();
  // X3 marks a reachable server without the named database, and here ConnectSql is what ends the
  // run.
  EXPECT_EQ(FindSqlConexion(context), "X3");
  EXPECT_THROW(ConnectSql(context), RunAborted);
  EXPECT_EQ(ErrorText(*dir_),
            "No se puede conectar al Servidor de Datos.\r\nComuníquese con el Administrador del "
            "Sistema."_cp1252);
}

TEST_F(ConnectionTest, UnwritableSettingsGiveErAndEndTheRun) {
  SqlContext context = MakeContext();
  // A program folder that does not exist makes the settings file unwritable, which gives Er.
  context.program_folder = dir_->File("no-such-folder");
  EXPECT_EQ(FindSqlConexion(context), "Er");
  EXPECT_THROW(CheckSqlState(context), RunAborted);
  EXPECT_EQ(ErrorText(*dir_),
            "No se puede conectar al Servidor de Datos.\r\nComuníquese con el Administrador del "
            "Sistema."_cp1252);
}

TEST_F(ConnectionTest, SuccessfulConnectLeavesNoErrorFileAndReadsMirrorList) {
  // Each PRINCIPA_SQLCLONE row names a table and its key, and the padded values are read back
  // trimmed and upper-cased.
  Run("CREATE TABLE PRINCIPA_SQLCLONE (KeyId INT AUTO_INCREMENT PRIMARY KEY, "
      "SNombre VARCHAR(30), SKey VARCHAR(10))");
  Run("INSERT INTO PRINCIPA_SQLCLONE (SNombre, SKey) VALUES ('Ventas_Clientes ', ' CCod')");
  SqlContext context = ConnectedContext();
  EXPECT_FALSE(platform::ReadWholeFile(morvento::testing::MachineFiles(), dir_->File("Error.txt"))
                   .has_value());
  ASSERT_EQ(context.catalogue.mirrored(), std::vector<std::string>{"VENTAS_CLIENTES<->CCOD"});
  EXPECT_EQ(context.catalogue.MirrorKey("VENTAS_CLIENTES"), "CCOD");
  EXPECT_EQ(context.catalogue.MirrorKey("VENTAS_FACTURAS"), std::nullopt);
}

TEST_F(ConnectionTest, UnreadableMirrorListMirrorsNothing) {
  // Connecting still succeeds when the mirror table cannot be read.
  SqlContext context = ConnectedContext();  // no PRINCIPA_SQLCLONE table
  EXPECT_TRUE(context.catalogue.mirrored().empty());
}

TEST_F(ConnectionTest, FindDbAndFreeDatabaseName) {
  Run("CREATE DATABASE IF NOT EXISTS kmx_sql_chk_taken");
  const std::string user = server_->user, pass = server_->password;
  // FindDb gives a positive number when the database exists, in whatever case it is asked for, 0
  // when it does not, and -1 when the data source cannot connect.
  EXPECT_GT(FindDb("KMX_SQL_CHK_TAKEN", testing::kRootDataSource, user, pass), 0);
  EXPECT_EQ(FindDb("kmx_sql_chk_nothere", testing::kRootDataSource, user, pass), 0);
  // A taken name comes back shortened with 01 on the end; a free name comes back unchanged, and an
  // unreachable data source gives nullopt.
  EXPECT_EQ(CheckExisDbNew("kmx_sql_chk_taken", testing::kRootDataSource, user, pass),
            "kmx_sql_chk_t01");
  EXPECT_EQ(CheckExisDbNew("kmx_sql_chk_free", testing::kRootDataSource, user, pass),
            "kmx_sql_chk_free");
  AddDataSource("Dead", "1");
  EXPECT_EQ(FindDb("kmx_sql_chk_taken", "Dead", user, pass), -1);
  EXPECT_EQ(CheckExisDbNew("kmx_sql_chk_taken", "Dead", user, pass), std::nullopt);
  Run("DROP DATABASE kmx_sql_chk_taken");
}

TEST_F(ConnectionTest, ServiceAccountsNeedAWorkingAdministratorConnection) {
  SqlContext context = MakeContext();
  // A wrong administrator password is answered with the message text rather than an exception.
  EXPECT_EQ(CreaUserFennicBorvel(context, testing::kRootDataSource, server_->user, "wrong"),
            "No se ha podido realizar la conexión al Servidor SQL."_cp1252);
  // The guest account made by SetUp reads but cannot write.
  SqlDataSource guest;
  guest.data_source_name = testing::kRootDataSource;
  guest.user = "kmx_guest";
  guest.password = "volfe";
  // With abort_on_errors off, a refused statement returns false instead of throwing.
  guest.abort_on_errors = false;
  ASSERT_TRUE(guest.Connect());
  EXPECT_TRUE(guest.Execute("Use " + database_));
  EXPECT_FALSE(guest.Execute("CREATE TABLE guest_table (a INT)"));
}

TEST_F(ConnectionTest, UpdateReachesEveryConfiguredDatabase) {
  AddDataSource("Good", server_->port);
  AddDataSource("Dead", "1");
  // The host h in the settings plays no part, since the first update succeeds through the Good
  // data source. With Good's port given as p and the unreachable Dead entry listed as well, the
  // update reports failure.
  WriteSettings({"Good=h, , , " + database_ + ", 1, " + server_->port});
  SqlContext context = MakeContext();
  EXPECT_TRUE(UpdateToMySql(context, "VENTAS_CLIENTES", "Ventas", "Clientes", false));
  WriteSettings({"Good=h, , , " + database_ + ", 1, p", "Dead=h, , , " + database_ + ", 0, 1"});
  EXPECT_FALSE(UpdateToMySql(context, "VENTAS_CLIENTES", "Ventas", "Clientes", false));
}

}  // namespace
}  // namespace morvento::sql
