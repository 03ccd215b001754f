// The demo installation (tools/demo) written into a temporary folder for end-to-end runs of
// the program: its dBase tables with CLAVE.CFG, and its SQL side on the private test server
// (MORVENTO_MYSQL_*): a database of its own loaded with the demo's SQL files, "Borvel.Ini"
// with the connection entry, and the ODBC data source in the folder's odbc.ini.
#ifndef MORVENTO_TESTS_REQUEST_DEMO_INSTALLATION_HELPER_H_
#define MORVENTO_TESTS_REQUEST_DEMO_INSTALLATION_HELPER_H_

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/temp_dir.h"
#include "xbase/core/value.h"

namespace morvento::testing {

class DemoInstallation {
 public:
  DemoInstallation();
  ~DemoInstallation();
  DemoInstallation(const DemoInstallation&) = delete;
  DemoInstallation& operator=(const DemoInstallation&) = delete;

  // Whether the SQL side was set up (there is a test server); a run needs it to answer.
  bool sql_ready() const { return !database_.empty(); }
  const std::string& folder() const { return dir_.path(); }
  std::string File(const std::string& name) const { return dir_.File(name); }
  // The path of a table file below the data folder: "Ventas/FACTURAS.DBF".
  std::string DataFile(const std::string& relative) const;

  // Writes a request file (the name must contain "pos") and runs the program on it.
  int Run(const std::string& request_name, const std::string& request_text) const;
  std::optional<std::string> Read(const std::string& name) const;
  // The files left in the working folder's GTemp.
  std::vector<std::string> TempFiles() const;

  // Runs a statement in the installation's database as the server's administrator.
  bool RunSql(const std::string& statement) const;
  // The rows of a query in the installation's database (NULL cells as empty texts).
  std::vector<std::vector<std::string>> QuerySql(const std::string& statement) const;

 private:
  void SetUpSql();

  TempDir dir_;
  std::string database_;
};

// Every record of a dBase table, as field name -> value (read straight from the file).
std::vector<std::map<std::string, xbase::Value>> ReadRecords(const std::string& dbf_path);

// True when every line of a text parses as a JSON object once decoded from Windows-1252 (an
// independent parser: Python's).
bool EveryLineIsJson(const std::string& file);

}  // namespace morvento::testing

#endif  // MORVENTO_TESTS_REQUEST_DEMO_INSTALLATION_HELPER_H_
