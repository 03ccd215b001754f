/*
 * Finds and opens the run's one MySQL connection from the per-user entries of the settings file,
 * and writes the ODBC data source that an entry names. CheckSqlState drives this: it makes a fresh
 * data source and calls FindSqlConexion, once more if the answer is "Er". It turns any state other
 * than "Ok" into the error file and RunAborted. FindSqlConexion creates a first entry when the
 * user has none, picks an entry, and connects under the service account from KmxRoot and KmxPass.
 * It then runs SqlEnvironment and "Use <database>". Other helpers choose a driver from
 * odbcinst.ini, grant the service account, and probe the server's databases for a free name.
 */
#include "sql/connection_setup.h"

#include <cstdio>
#include <vector>

#include "platform/ini_file.h"
#include "platform/platform_error.h"
#include "platform/user.h"
#include "platform/whole_file.h"
#include "sql/scoped_error_policy.h"
#include "xbase/core/text.h"

namespace morvento::sql {
namespace {

using xbase::operator""_cp1252;

// Written to the error file when FindSqlConexion answers "Fl".
constexpr std::string_view kFailedConnectMark = "2";
constexpr std::string_view kDatabaseUnavailable =
    "La Base de Datos no está disponible para el Sistema.   "_cp1252;
constexpr std::string_view kCannotConnect =
    "No se puede conectar al Servidor de Datos.\r\nComuníquese con el Administrador del Sistema."_cp1252;
constexpr std::string_view kAdminConnectFailed =
    "No se ha podido realizar la conexión al Servidor SQL."_cp1252;
constexpr std::string_view kDataSourceDescription = "Conector ODBC para FennicBorvel";
constexpr std::string_view kOdbcDataSources = "ODBC Data Sources";

// The six fields of a connection entry, in file order.
struct ConnectionEntry {
  std::string name;
  std::vector<std::string> fields;  // host, user, password, database, active, port
  // A short entry reads as empty rather than out of range. Example: "h, u" gives Field(3) == "".
  std::string Field(std::size_t i) const { return i < fields.size() ? fields[i] : ""; }
};

// Each key of the section becomes an entry, and its value is split at every comma and trimmed.
// Example: "localhost, , , kmx_sql_default, 1, 3316" gives "localhost", "", "", "kmx_sql_default",
// "1" and "3316". On the last piece comma is npos, so substr takes the rest.
std::vector<ConnectionEntry> ReadEntries(const platform::IniFile& settings,
                                         const std::string& section) {
  std::vector<ConnectionEntry> entries;
  for (const auto& [key, value] : settings.Section(section)) {
    ConnectionEntry entry{key, {}};
    std::size_t start = 0;
    while (true) {
      std::size_t comma = value.find(',', start);
      entry.fields.push_back(xbase::AllTrim(value.substr(start, comma - start)));
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
    entries.push_back(std::move(entry));
  }
  return entries;
}

// The search starts before the last character, so a trailing slash is ignored. Example: both
// "/opt/app/" and "/opt/app" give "/opt". With no slash the answer is "."; for "/" it is "".
std::string ParentFolder(const std::string& folder) {
  std::size_t slash = folder.find_last_of('/', folder.size() > 1 ? folder.size() - 2 : 0);
  return slash == std::string::npos ? "." : folder.substr(0, slash);
}

// The driver file of installed drivers whose name begins with `prefix`; the last one wins.
std::optional<std::pair<std::string, std::string>> DriverWithPrefix(
    const platform::IniFile& drivers, std::string_view prefix) {
  // The prefix is compared with the upper-cased section name, so callers pass it in upper case.
  // Sections without a Driver key are passed over. FindOdbcDriver uses only the section name.
  std::optional<std::pair<std::string, std::string>> found;
  for (const std::string& name : drivers.SectionNames()) {
    if (xbase::Upper(name).starts_with(prefix)) {
      if (auto file = drivers.Get(name, "Driver")) found.emplace(name, *file);
    }
  }
  return found;
}

// This replaces whatever name and credentials the data source held. Connect drops any earlier
// connection before it tries the new one.
bool ConnectAs(SqlDataSource& data_source, const std::string& name, const std::string& user,
               const std::string& password) {
  data_source.data_source_name = name;
  data_source.user = user;
  data_source.password = password;
  data_source.abort_on_errors = false;  // set-up statements answer by result
  return data_source.Connect();
}

}  // namespace

std::string SqlContext::SettingsPath() const {
  return program_folder + "/" + std::string(kSettingsFileName);
}

// Trimming keeps the section name the same when the account name carries spaces.
std::string SqlContext::UserSection() const { return "SQL_" + xbase::AllTrim(user_name); }

SqlContext MakeSqlContext(platform::FileSystem& fs, std::string program_folder,
                          std::string work_folder) {
  SqlContext context;
  context.fs = &fs;
  context.user_name = GetUserName();
  context.program_folder = std::move(program_folder);
  context.work_folder = std::move(work_folder);
  // A set ODBCINI is used as it stands; otherwise the user's ~/.odbc.ini is used.
  context.odbc_ini_path =
      platform::EnvironmentValue("ODBCINI").value_or(platform::HomeFolder() + "/.odbc.ini");
  // ODBCINSTINI is taken alone only as an absolute path. A relative name is joined to ODBCSYSINI
  // or /etc. Example: ODBCINSTINI=my.ini with no ODBCSYSINI gives "/etc/my.ini".
  if (auto file = platform::EnvironmentValue("ODBCINSTINI"); file && file->find('/') == 0) {
    context.odbcinst_ini_path = *file;
  } else {
    context.odbcinst_ini_path = platform::EnvironmentValue("ODBCSYSINI").value_or("/etc") + "/" +
                                platform::EnvironmentValue("ODBCINSTINI").value_or("odbcinst.ini");
  }
  return context;
}

std::string GetUserName() { return platform::AccountUserName(); }

std::string KmxRoot() { return "kmx_root"; }

// The file is read again on every call. A missing key gives an empty password.
std::string KmxPass(const SqlContext& context) {
  return platform::IniFile::Load(*context.fs, context.SettingsPath())
      .GetOr("Instalacion", "ClaveServicio", "");
}

// A missing Tipo_PC defaults to "1", which counts as not the server machine.
bool EsServidor(const SqlContext& context) {
  return platform::IniFile::Load(*context.fs, context.SettingsPath())
      .GetOr("Instalacion", "Tipo_PC", "1")
      .starts_with("0");
}

// Every statement runs even after one fails, because Execute sits before && and is never
// short-circuited. The answer is false if any one of them failed.
bool SqlEnvironment(SqlDataSource& data_source) {
  static constexpr std::string_view kStatements[] = {
      "Set collation_server=\"latin1_bin\"",
      "Set collation_connection=\"latin1_bin\"",
      "Set collation_database=\"latin1_bin\"",
      "Set wait_timeout=172800",
  };
  bool all = true;
  for (std::string_view statement : kStatements) all = data_source.Execute(statement) && all;
  return all;
}

Reconnection Reconnect(SqlDataSource& data_source) {
  if (!data_source.Connect()) return Reconnection::kRefused;
  // The policy object lives until return, so it covers both SqlEnvironment and the "Use"
  // statement.
  const ScopedErrorPolicy tolerant = ScopedErrorPolicy::Tolerant(data_source);
  const bool set_up = SqlEnvironment(data_source);
  // When set-up fails, "Use" is not sent at all and the answer is kNoDatabase.
  return set_up && data_source.Execute("Use " + data_source.database) ? Reconnection::kBack
                                                                      : Reconnection::kNoDatabase;
}

std::string FindSqlConexion(SqlContext& context) {
  // Starting at "Er" makes every early return report that there is no entry.
  std::string state = "Er";
  platform::IniFile settings = platform::IniFile::Load(*context.fs, context.SettingsPath());
  const std::string section = context.UserSection();
  // First run for this user: an entry is built from [HOST] or the defaults, its data source is
  // written, and the file is read again so the entry goes through ReadEntries like any other.
  if (settings.Section(section).empty()) {
    std::string host = settings.GetOr("HOST", "NameHost", kDefaultHost);
    std::string database = settings.GetOr("HOST", "Namedbsql", kDefaultDatabase);
    std::string port = settings.GetOr("HOST", "PuertoSql", kDefaultPort);
    std::string name(kFirstDataSourceName);
    try {
      SaveOdbcConector(context, name, host, "", "", database, port);
      // With the defaults this writes "localhost, , , kmx_sql_default, 1, 3316": the user and
      // password are empty and the entry is active.
      settings.Set(section, name, host + ", " + ", " + ", " + database + ", 1, " + port);
      settings.Save(*context.fs);
      settings = platform::IniFile::Load(*context.fs, context.SettingsPath());
    } catch (const platform::PlatformError&) {
      // A PlatformError from SaveOdbcConector, Set or Save also ends up here.
      return state;  // the entry cannot be written: no entry ("Er")
    }
  }
  std::vector<ConnectionEntry> entries = ReadEntries(settings, section);
  if (entries.empty()) return state;
  state = "Fl";
  const ConnectionEntry* taken = nullptr;
  for (const ConnectionEntry& entry : entries) {
    // The first entry is taken unless a later one is active, and the last active one wins.
    // Example: A(0), B(1), C(1) picks C; A(0), B(0) picks A.
    if (taken == nullptr || entry.Field(4) == "1") taken = &entry;
  }
  // The entry's own host, user and password are kept for the set-up screens; the connection
  // always runs under the service account through the data source.
  if (!context.data_source) context.data_source = std::make_unique<SqlDataSource>();
  SqlDataSource& data_source = *context.data_source;
  data_source.database = taken->Field(3);
  // Setting the session up answers by state, not by raising; the run's own statements raise
  // again once it is done.
  const ScopedErrorPolicy tolerant = ScopedErrorPolicy::Tolerant(data_source);
  // The entry's key is the ODBC data source name. The result of SqlEnvironment is ignored, and
  // only the "Use" result turns "Ok" into "X3".
  if (ConnectAs(data_source, taken->name, KmxRoot(), KmxPass(context))) {
    SqlEnvironment(data_source);
    state = "Ok";
    if (!data_source.Execute("Use " + data_source.database)) state = "X3";
  }
  return state;
}

void CheckSqlState(SqlContext& context) {
  // A new data source drops any earlier connection. The hook is set before connecting, so the
  // set-up statements reach the observer too.
  context.data_source = std::make_unique<SqlDataSource>();
  context.data_source->set_statement_hook(context.statement_observer);
  std::string state = FindSqlConexion(context);
  // One retry only: a second "Er" counts as a failure below.
  if (state == "Er") state = FindSqlConexion(context);
  const std::string error_file = context.work_folder + "/" + std::string(kErrorFileName);
  if (state == "Fl") platform::WriteWholeFile(*context.fs, error_file, kFailedConnectMark);
  if (state == "X3") platform::WriteWholeFile(*context.fs, error_file, kDatabaseUnavailable);
  if (state != "Ok") {
    platform::WriteWholeFile(*context.fs, error_file, kCannotConnect);
    // The state travels in the message so the abort says which step failed.
    throw RunAborted("no SQL connection (state " + state + ")");
  }
}

// Reads the name and key pairs of the mirrored tables. A missing column stops the loop at its
// first row, and a failed query clears the list. In every case SetMirrored replaces the
// catalogue's list.
void InitArrayClone(SqlContext& context) {
  std::vector<std::pair<std::string, std::string>> rows;
  try {
    ResultSet result = context.data_source->Query("Select * from PRINCIPA_SQLCLONE");
    int name = result.ColumnIndex("SNombre");
    int key = result.ColumnIndex("SKey");
    for (const Row& row : result.rows) {
      if (name < 0 || key < 0) break;
      // NULL cells are read as "".
      rows.emplace_back(row[name].value_or(""), row[key].value_or(""));
    }
  } catch (const SqlError&) {
    rows.clear();  // an unreadable list mirrors nothing
  }
  context.catalogue.SetMirrored(rows);
}

void ConnectSql(SqlContext& context, bool no_connect, bool with_clones) {
  // The catalogue is reset even with no_connect, so a run without a server starts from an empty
  // one.
  context.catalogue = Catalogue();
  if (no_connect) return;
  CheckSqlState(context);
  // InitArrayClone needs the data source that CheckSqlState made. CheckSqlState raises on failure,
  // so this line runs only after a successful connect.
  if (with_clones) InitArrayClone(context);
}

// Returns the driver's section name from odbcinst.ini, and a MariaDB section is preferred over a
// MySQL one. Otherwise it falls back to the first entry for this user in the settings one folder
// up. That entry names a data source whose Driver key in odbc.ini is the answer.
std::string FindOdbcDriver(const SqlContext& context) {
  platform::IniFile drivers = platform::IniFile::Load(*context.fs, context.odbcinst_ini_path);
  auto found = DriverWithPrefix(drivers, "MARIADB");
  if (!found) found = DriverWithPrefix(drivers, "MYSQL");
  if (found) return found->first;
  // A data source made earlier for this user, listed first in the settings one folder up.
  platform::IniFile parent = platform::IniFile::Load(
      *context.fs, ParentFolder(context.program_folder) + "/" + std::string(kSettingsFileName));
  auto entries = parent.Section(context.UserSection());
  if (entries.empty()) return "";
  return platform::IniFile::Load(*context.fs, context.odbc_ini_path)
      .GetOr(entries.front().first, "Driver", "");
}

// Sets the keys of the section called name, leaving its other keys as they were. Driver is written
// only when one was found, while "ODBC Data Sources" always lists the name, with "" when no driver
// was found. The database is left out.
void SaveOdbcConector(const SqlContext& context, const std::string& name, const std::string& server,
                      const std::string& uid, const std::string& pwd,
                      const std::string& /*database: chosen after connecting*/,
                      const std::string& port) {
  std::string driver = FindOdbcDriver(context);
  platform::IniFile sources = platform::IniFile::Load(*context.fs, context.odbc_ini_path);
  sources.Set(name, "Description", kDataSourceDescription);
  if (!driver.empty()) sources.Set(name, "Driver", driver);
  sources.Set(name, "Port", port);
  sources.Set(name, "PWD", pwd);
  sources.Set(name, "SERVER", server);
  sources.Set(name, "UID", uid);
  sources.Set(name, "ENABLE_LOCAL_INFILE", "1");
  // Without it the connection is utf8mb4 and single-byte texts do not survive.
  sources.Set(name, "Charset", "latin1");
  sources.Set(kOdbcDataSources, name, driver);
  sources.Save(*context.fs);
}

// Unknown type letters give BIGINT.
std::string GetMySqlType(std::string_view type, int length, int decimals) {
  auto width3 = [](int n) {
    char text[16];
    // "%3d" pads to three characters, so length 10 gives "VARCHAR( 10)", and N with 12 and 2 gives
    // "NUMERIC( 12,  2)". Sixteen bytes hold any int.
    std::snprintf(text, sizeof text, "%3d", n);
    return std::string(text);
  };
  if (type == "C") return "VARCHAR(" + width3(length) + ")";
  if (type == "N") return "NUMERIC(" + width3(length) + "," + width3(decimals) + ")";
  if (type == "L") return "BOOL";
  if (type == "D") return "DATE";
  if (type == "M") return "LONGBLOB";
  return "BIGINT";
}

// Connects with the operator's own credentials, then grants the service account for both local and
// any-host logins. The results of the grants are not checked: once connected, the answer is "".
std::string CreaUserFennicBorvel(const SqlContext& context, const std::string& data_source_name,
                                 const std::string& user, const std::string& password) {
  SqlDataSource admin;
  if (!ConnectAs(admin, data_source_name, user, password)) return std::string(kAdminConnectFailed);
  SqlEnvironment(admin);
  const std::string grants =
      "GRANT CREATE, ALTER, UPDATE, DELETE, DROP, EXECUTE, INSERT, INDEX, LOCK TABLES, SELECT, "
      "SHOW DATABASES, CREATE TEMPORARY TABLES ON *.* TO '" +
      KmxRoot();
  // The service password comes from the settings file through KmxPass.
  const std::string identified = "' IDENTIFIED BY '" + KmxPass(context) + "'";
  admin.Execute(grants + "'@'localhost" + identified);
  admin.Execute(grants + "'@'%" + identified);
  admin.Execute("GRANT SELECT ON *.* TO 'kmx_guest'@'%' IDENTIFIED BY 'volfe'");
  return "";
}

// Matching is by lower-cased prefix, so the name also matches longer ones. Example:
// ["information_schema", "kmx_sql_a", "kmx_sql_a01"] and "KMX_SQL_A" give 2. The position is
// 1-based so that 0 can mean absent.
int FindDb(const std::string& name, const std::string& data_source_name, const std::string& user,
           const std::string& password) {
  SqlDataSource probe;
  if (!ConnectAs(probe, data_source_name, user, password)) return -1;
  std::vector<std::string> databases;
  try {
    databases = probe.Databases();
  } catch (const SqlError&) {
    return -1;
  }
  const std::string wanted = xbase::Lower(name);
  for (std::size_t i = 0; i < databases.size(); ++i) {
    if (xbase::Lower(databases[i]).starts_with(wanted)) return static_cast<int>(i) + 1;
  }
  return 0;
}

std::optional<std::string> CheckExisDbNew(const std::string& name,
                                          const std::string& data_source_name,
                                          const std::string& user, const std::string& password) {
  // The stem keeps the first 13 characters, so each candidate stays 15 long. Example:
  // "kmx_sql_default" gives the stem "kmx_sql_defau" and then tries "kmx_sql_defau01",
  // "kmx_sql_defau02", and so on. Each probe opens its own connection through FindDb.
  constexpr std::size_t kStemLength = 13;
  std::string candidate = name.empty() ? std::string(kDefaultDatabase) : name;
  const std::string stem = candidate.substr(0, kStemLength);
  for (int counter = 1; counter <= 99; ++counter) {
    int position = FindDb(candidate, data_source_name, user, password);
    if (position < 0) return std::nullopt;
    if (position == 0) return candidate;
    // Counter stays at or below 99, so two digits and the terminating zero fit.
    char suffix[4];
    std::snprintf(suffix, sizeof suffix, "%02d", counter);
    candidate = stem + suffix;
  }
  return std::nullopt;
}

bool UpdateToMySql(SqlContext& context, const std::string& /*sql_table*/,
                   const std::string& /*folder*/, const std::string& /*table*/, bool from_estudio) {
  // The structure update routine itself has no behaviour in this program; what remains is
  // reaching every configured database under the service account.
  if (from_estudio) return context.data_source != nullptr && context.data_source->connected();
  platform::IniFile settings = platform::IniFile::Load(*context.fs, context.SettingsPath());
  bool all = true;
  // Each entry gets its own connection under the service account. A failed connect or "Use" makes
  // the answer false, while the SqlEnvironment result is ignored.
  for (const ConnectionEntry& entry : ReadEntries(settings, context.UserSection())) {
    SqlDataSource target;
    if (!ConnectAs(target, entry.name, KmxRoot(), KmxPass(context))) {
      all = false;
      continue;
    }
    SqlEnvironment(target);
    all = target.Execute("Use " + entry.Field(3)) && all;
  }
  return all;
}

}  // namespace morvento::sql
