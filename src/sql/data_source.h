// The one shared MySQL connection of a run (`SQLDATASOURCE`): an ODBC connection made from a
// data source name, with the account and password given apart from it, plus the run's switches
// for failing statements. Every statement text passes the statement hook first, so that tests
// and the log can see exactly what is sent.
//
// Failure policy (`lAbortOnErrors` / `lDisplayErrors`):
//   Execute returns false on failure; with abort_on_errors it raises SqlError instead, which
//   ends the request at its boundary. Query and its forms always raise SqlError on failure.
//   With display_errors a failure is also passed to the error reporter (the run's log).
//   The switches belong to the run: code that needs another policy for a stretch of work takes
//   a ScopedErrorPolicy (sql/scoped_error_policy.h), which puts them back on every way out.
#ifndef MORVENTO_SQL_DATA_SOURCE_H_
#define MORVENTO_SQL_DATA_SOURCE_H_

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sql/result_set.h"
#include "sql/sql_error.h"

namespace morvento::sql {

class SqlDataSource {
 public:
  using StatementHook = std::function<void(std::string_view statement)>;
  using ErrorReporter = std::function<void(const SqlError& error)>;

  SqlDataSource();
  ~SqlDataSource();
  SqlDataSource(const SqlDataSource&) = delete;
  SqlDataSource& operator=(const SqlDataSource&) = delete;

  // cConnect, cUser, cPassword, Cargo.
  std::string data_source_name;
  std::string user;
  std::string password;
  std::string database;
  bool abort_on_errors = true;
  bool display_errors = true;

  // Connects (dropping any earlier connection); false when the driver refuses, with the reason
  // in last_error(). Never raises.
  bool Connect();
  void Disconnect();
  bool connected() const;

  bool Execute(std::string_view statement);
  ResultSet Query(std::string_view statement);
  std::vector<Row> QueryArray(std::string_view statement);
  // The first column of the first row; nullopt when there is no row.
  std::optional<Cell> QueryValue(std::string_view statement);

  bool BeginTrans();
  bool CommitTrans();
  // Undoes the open transaction and returns to one transaction per statement.
  bool RollbackTrans();

  // Catalogue names (databases) the server lists.
  std::vector<std::string> Databases();

  const std::optional<SqlError>& last_error() const { return last_error_; }
  void set_statement_hook(StatementHook hook) { statement_hook_ = std::move(hook); }
  void set_error_reporter(ErrorReporter reporter) { error_reporter_ = std::move(reporter); }

 private:
  struct Handles;

  ResultSet Run(std::string_view statement);
  void Fail(const SqlError& error);

  std::unique_ptr<Handles> handles_;
  std::optional<SqlError> last_error_;
  StatementHook statement_hook_;
  ErrorReporter error_reporter_;
};

}  // namespace morvento::sql

#endif  // MORVENTO_SQL_DATA_SOURCE_H_
