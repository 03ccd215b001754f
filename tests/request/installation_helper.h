// A small business installation for end-to-end runs of the program: CLAVE.CFG in a working
// folder and, below its base folder, Ventas\Facturas (the reachability test) and
// Ventas\Clientes with the tag CliCod and a memo field. Its SQL side lives on the private
// test server (MORVENTO_MYSQL_*): a database of its own with the mirror list and the sales
// parameters, "Borvel.Ini" with the connection entry and the service password, and the ODBC
// data source in the folder's odbc.ini, which the runs of the program use.
#ifndef MORVENTO_TESTS_REQUEST_INSTALLATION_HELPER_H_
#define MORVENTO_TESTS_REQUEST_INSTALLATION_HELPER_H_

#include <optional>
#include <string>
#include <vector>

#include "common/temp_dir.h"

namespace morvento::testing {

struct Customer {
  std::string code;   // CCOD C(6)
  std::string name;   // CRASO C(30)
  double balance;     // CSALDO N(12,2)
  std::string notes;  // COBSE memo
};

class Installation {
 public:
  // Writes the installation. `netuse` goes into CLAVE.CFG's NETUSE field.
  explicit Installation(const std::vector<Customer>& customers, const std::string& netuse = "");

  const std::string& folder() const { return dir_.path(); }
  std::string File(const std::string& name) const { return dir_.File(name); }
  std::string base() const { return dir_.File("datos"); }

  // Writes a request file (the name must contain "pos") and runs the program on it from the
  // working folder; answers the exit status.
  int Run(const std::string& request_name, const std::string& request_text) const;
  // Runs the program with no argument.
  int RunWithoutArgument() const;
  // Runs the program on a request path as it stands (the file may be absent).
  int RunOn(const std::string& request_name) const;

  // The whole content of a file of the working folder; nothing when it does not exist.
  std::optional<std::string> Read(const std::string& name) const;
  // The log with each line's date and time replaced by "D T".
  std::string MaskedLog() const;

  void RemoveFacturas() const;

  // Whether the SQL side was set up (there is a test server); a run needs it to answer.
  bool sql_ready() const { return !database_.empty(); }
  const std::string& database() const { return database_; }
  // Points the connection entry at a port where no server listens.
  void PointSqlAtUnreachableServer() const;
  // Runs a statement in the installation's database as the server's administrator.
  bool RunSql(const std::string& statement) const;

  ~Installation();

 private:
  void SetUpSql();
  void WriteDataSource(const std::string& name, const std::string& port) const;

  TempDir dir_;
  std::string database_;
};

// The program under test.
std::string MorventoBinary();

// Runs the program with `args` from `folder`, which holds the odbc.ini of its data sources;
// answers the exit status.
int RunProgram(const std::string& folder, const std::vector<std::string>& args);

}  // namespace morvento::testing

#endif  // MORVENTO_TESTS_REQUEST_INSTALLATION_HELPER_H_
