// Setting up the run's one MySQL connection: the per-user connection entries of "Borvel.Ini",
// the ODBC data source they name (unixODBC's user file), the statements every new connection
// runs, and the service accounts and databases of an installation.
//
// "Borvel.Ini" (program folder):
//   [SQL_<user name>]   <data source name>=host, user, password(hex), database, active(1/0), port
//   [HOST]              NameHost, Namedbsql, PuertoSql: the values of a first entry
//   [Instalacion]       Tipo_PC (begins with "0" on the machine that hosts the server),
//                       ClaveServicio: the service account's password (never in the source)
#ifndef MORVENTO_SQL_CONNECTION_SETUP_H_
#define MORVENTO_SQL_CONNECTION_SETUP_H_

#include <memory>
#include <optional>
#include <string>

#include "platform/file_system.h"
#include "sql/catalogue.h"
#include "sql/data_source.h"

namespace morvento::sql {

inline constexpr std::string_view kSettingsFileName = "Borvel.Ini";
// The section of "Borvel.Ini" that holds this program's own keys (lock waits, letter case,
// the addresses printed on vouchers).
inline constexpr std::string_view kProgramSettingsSection = "Morvento";
inline constexpr std::string_view kErrorFileName = "Error.txt";
inline constexpr std::string_view kFirstDataSourceName = "MVtoDJ";
inline constexpr std::string_view kDefaultHost = "localhost";
inline constexpr std::string_view kDefaultDatabase = "kmx_sql_default";
inline constexpr std::string_view kDefaultPort = "3316";
inline constexpr std::string_view kDatabasePrefix = "kmx_sql_";

// The run-wide values of the SQL layer. A test builds one with its own folders and files.
struct SqlContext {
  platform::FileSystem* fs = nullptr;  // the settings files are read and written through it
  std::string user_name;               // `GETUSERNAME`
  std::string program_folder;          // holds "Borvel.Ini"
  std::string work_folder;             // receives "Error.txt"
  std::string odbc_ini_path;           // the user's data sources
  std::string odbcinst_ini_path;       // the installed drivers
  Catalogue catalogue;
  std::unique_ptr<SqlDataSource> data_source;  // `SQLDATASOURCE`, made by CheckSqlState
  // Given to `SQLDATASOURCE` when it is made: sees every statement before it is sent.
  SqlDataSource::StatementHook statement_observer;

  std::string SettingsPath() const;
  std::string UserSection() const;  // "SQL_" + trimmed user name
};

// A context for this process: the login name, unixODBC's files ($ODBCINI or ~/.odbc.ini;
// $ODBCINSTINI, $ODBCSYSINI/odbcinst.ini or /etc/odbcinst.ini).
SqlContext MakeSqlContext(platform::FileSystem& fs, std::string program_folder,
                          std::string work_folder);

std::string GetUserName();  // `GETUSERNAME`
std::string KmxRoot();      // `KMX_ROOT`: the service account
// `KMX_PASS`: the service account's password, an installation value of "Borvel.Ini".
std::string KmxPass(const SqlContext& context);
bool EsServidor(const SqlContext& context);

// `SQLENVIRONMENT`: the collation and timeout statements of every new connection.
bool SqlEnvironment(SqlDataSource& data_source);

// `Reconectar` of a connection that lost its server: connects it again and redoes what every
// new connection runs (SqlEnvironment, then "Use " + its database), answering by result, never
// by raising. The statement that met the lost server is not re-sent here: only its caller
// knows whether it may have been carried out before the connection dropped.
enum class Reconnection {
  kRefused,     // the server could not be reached again
  kNoDatabase,  // connected, but the connection statements or the database choice failed
  kBack,        // connected, set up and its database selected
};
Reconnection Reconnect(SqlDataSource& data_source);

// `FINDSQLCONEXION`: "Ok", "Er" (no entry), "Fl" (connect failed), "X3" (database not usable).
std::string FindSqlConexion(SqlContext& context);
// `CHECKSQLSTATE`: makes and connects the data source; on failure writes "Error.txt" and
// raises RunAborted.
void CheckSqlState(SqlContext& context);
// `CONNECTSQL`: catalogue, connection, mirror list.
void ConnectSql(SqlContext& context, bool no_connect = false, bool with_clones = true);
// `INITARRAYCLONE`.
void InitArrayClone(SqlContext& context);

// `SAVEODBCCONECTOR`: writes the data source into the user's odbc.ini with Charset=latin1.
void SaveOdbcConector(const SqlContext& context, const std::string& name, const std::string& server,
                      const std::string& uid, const std::string& pwd, const std::string& database,
                      const std::string& port);
// The driver the data sources use: MariaDB before MySQL; "" when none is installed.
std::string FindOdbcDriver(const SqlContext& context);

// `GETMYSQLTYPE`.
std::string GetMySqlType(std::string_view type, int length, int decimals);

// `CREAUSERFENNICBORVEL`: "" on success, else the message for the operator.
std::string CreaUserFennicBorvel(const SqlContext& context, const std::string& data_source_name,
                                 const std::string& user, const std::string& password);
// `FINDDB`: 1-based position of the first database beginning with the lower-cased name, 0 when
// absent, -1 when the connect failed.
int FindDb(const std::string& name, const std::string& data_source_name, const std::string& user,
           const std::string& password);
// `CHECKEXISDBNEW`: a database name not yet on the server; nullopt when it is unreachable.
std::optional<std::string> CheckExisDbNew(const std::string& name,
                                          const std::string& data_source_name,
                                          const std::string& user, const std::string& password);
// `UPDATETOMYSQL`: runs the (empty) structure update on every configured connection; false
// when one of them could not be reached.
bool UpdateToMySql(SqlContext& context, const std::string& sql_table, const std::string& folder,
                   const std::string& table, bool from_estudio);

}  // namespace morvento::sql

#endif  // MORVENTO_SQL_CONNECTION_SETUP_H_
