// Writing the user's ODBC data source, without a server: only files are involved.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/machine_files.h"
#include "common/temp_dir.h"
#include "platform/ini_file.h"
#include "platform/whole_file.h"
#include "sql/connection_setup.h"

namespace morvento::sql {
namespace {

class OdbcIniTest : public ::testing::Test {
 protected:
  // Points every path of the context into the temporary folder; the program folder itself is not
  // created here.
  SqlContext Context() {
    SqlContext context;
    context.fs = &morvento::testing::MachineFiles();
    context.user_name = "clerk";
    context.program_folder = dir_.File("program");
    context.work_folder = dir_.path();
    context.odbc_ini_path = dir_.File("odbc.ini");
    context.odbcinst_ini_path = dir_.File("odbcinst.ini");
    return context;
  }
  void Drivers(const std::string& text) {
    platform::WriteWholeFile(morvento::testing::MachineFiles(), dir_.File("odbcinst.ini"), text);
  }
  testing::TempDir dir_;
};

TEST_F(OdbcIniTest, MariaDbDriverIsPreferredToMySql) {
  // A MariaDB section is chosen over any other, its name matched in any case. Without one a MySQL
  // section is chosen, and with neither the result is empty.
  const std::pair<const char*, const char*> cases[] = {
      {"[MySQL ODBC 8.0]\nDriver=libmyodbc8w.so\n[MariaDB Unicode]\nDriver=libmaodbc.so\n",
       "MariaDB Unicode"},
      {"[MariaDB ANSI]\nDriver=a.so\n[MySQL]\nDriver=m.so\n[mariadb unicode]\nDriver=u.so\n",
       "mariadb unicode"},  // the last MariaDB driver listed wins
      {"[PostgreSQL]\nDriver=p.so\n[MySQL ODBC]\nDriver=m.so\n", "MySQL ODBC"},
      {"[PostgreSQL]\nDriver=p.so\n", ""},
  };
  for (const auto& [drivers, expected] : cases) {
    Drivers(drivers);
    EXPECT_EQ(FindOdbcDriver(Context()), expected) << drivers;
  }
}

TEST_F(OdbcIniTest, DataSourceIsWrittenWithLatin1AndKeepsOtherSources) {
  Drivers("[MariaDB Unicode]\nDriver=libmaodbc.so\n");
  platform::WriteWholeFile(morvento::testing::MachineFiles(), dir_.File("odbc.ini"),
                           "; sources of this user\n[Other]\nDriver=x\nSERVER=elsewhere\n");
  // The arguments after the data source name are host, user, password, database and port, as the
  // checks below read them back.
  SaveOdbcConector(Context(), "MVtoDJ", "dbhost", "", "", "kmx_sql_shop", "3316");
  platform::IniFile sources =
      platform::IniFile::Load(morvento::testing::MachineFiles(), dir_.File("odbc.ini"));
  EXPECT_EQ(sources.Get("MVtoDJ", "Driver"), "MariaDB Unicode");
  EXPECT_EQ(sources.Get("MVtoDJ", "SERVER"), "dbhost");
  EXPECT_EQ(sources.Get("MVtoDJ", "Port"), "3316");
  EXPECT_EQ(sources.Get("MVtoDJ", "UID"), "");
  EXPECT_EQ(sources.Get("MVtoDJ", "PWD"), "");
  EXPECT_EQ(sources.Get("MVtoDJ", "ENABLE_LOCAL_INFILE"), "1");
  EXPECT_EQ(sources.Get("MVtoDJ", "Charset"), "latin1");
  EXPECT_EQ(sources.Get("MVtoDJ", "Database"), std::nullopt);  // chosen after connecting
  EXPECT_EQ(sources.Get("ODBC Data Sources", "MVtoDJ"), "MariaDB Unicode");
  // The other source's section and key are found in a different case, so lookups ignore case, and
  // the leading comment line is still first in the file.
  EXPECT_EQ(sources.Get("other", "server"), "elsewhere");
  EXPECT_EQ(sources.Text().rfind("; sources of this user\n", 0), 0u);
}

TEST_F(OdbcIniTest, WithoutDriversTheUsersFirstEarlierSourceGivesTheDriver) {
  // With an empty driver list, the driver path comes from the ODBC section named by the user's
  // existing entry, found in the SQL_ section for user clerk.
  Drivers("");
  platform::WriteWholeFile(morvento::testing::MachineFiles(), dir_.File("Borvel.Ini"),
                           "[SQL_clerk]\nOld=h, , , db, 1, 3316\n");
  platform::WriteWholeFile(morvento::testing::MachineFiles(), dir_.File("odbc.ini"),
                           "[Old]\nDriver=/opt/odbc/libmaodbc.so\n");
  EXPECT_EQ(FindOdbcDriver(Context()), "/opt/odbc/libmaodbc.so");
}

TEST_F(OdbcIniTest, ServerMachineFlag) {
  SqlContext context = Context();
  std::filesystem::create_directory(context.program_folder);
  EXPECT_FALSE(EsServidor(context));  // no settings: "1"
  // A Tipo_PC value of 0, here followed by a word, marks this machine as the server.
  platform::WriteWholeFile(morvento::testing::MachineFiles(), context.SettingsPath(),
                           "[Instalacion]\nTipo_PC=0 servidor\n");
  EXPECT_TRUE(EsServidor(context));
}

}  // namespace
}  // namespace morvento::sql
