// The error of the SQL layer: a failed ODBC call or statement. It carries the server's native
// error number and the SQLSTATE so that callers can tell a lost server from a bad statement.
#ifndef MORVENTO_SQL_SQL_ERROR_H_
#define MORVENTO_SQL_SQL_ERROR_H_

#include <stdexcept>
#include <string>
#include <string_view>

namespace morvento::sql {

// Native errors that mean the server is gone, as the MariaDB connector reports them:
// 2006 "server has gone away", 2013 "lost connection during query" (SQLSTATE 08S01, what a
// stopped server shows), 5014 (the connector's code after an idle timeout).
inline constexpr int kServerGoneAway = 2006;
inline constexpr int kLostConnection = 2013;
inline constexpr int kConnectorLostConnection = 5014;

class SqlError : public std::runtime_error {
 public:
  SqlError(std::string operation, std::string reason, std::string sql_state = "",
           int native_error = 0)
      : std::runtime_error(operation + ": " + reason),
        operation_(std::move(operation)),
        reason_(std::move(reason)),
        sql_state_(std::move(sql_state)),
        native_error_(native_error) {}

  const std::string& operation() const { return operation_; }
  const std::string& reason() const { return reason_; }
  const std::string& sql_state() const { return sql_state_; }
  int native_error() const { return native_error_; }

  bool IsServerGone() const {
    return native_error_ == kServerGoneAway || native_error_ == kLostConnection ||
           native_error_ == kConnectorLostConnection || sql_state_ == "08S01";
  }

 private:
  std::string operation_;
  std::string reason_;
  std::string sql_state_;
  int native_error_;
};

// What the run shows when its server went away and could not be reached again: the run ends,
// its tables closed.
inline constexpr std::string_view kServerLostText =
    "El Servidor MySql se ha Desconectado y el Sistema se Suspendera.    ";

// Raised when the run must end because no database connection can be had: at start-up
// ("Error.txt" has been written; the request cycle ends the process without a response), or
// mid-run when a lost server cannot be reached again (the request cycle closes the tables,
// logs kServerLostText and answers the failure the handler left).
class RunAborted : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace morvento::sql

#endif  // MORVENTO_SQL_SQL_ERROR_H_
