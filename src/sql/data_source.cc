/*
 * Wraps the ODBC C API in SqlDataSource. Connect builds environment and connection handles in a
 * Handles block that becomes handles_ only after SQLConnect succeeds, so connected() just tests
 * handles_. Run sends one statement on its own statement handle and reads every column as text
 * into a ResultSet. Execute, Query, QueryArray and QueryValue all go through Run and differ in how
 * they answer errors: Execute returns false unless abort_on_errors is set, and Query always
 * raises. Failures pass through Fail, which records last_error_ and calls error_reporter_ when
 * display_errors is set. Transactions are made by switching autocommit off and back on.
 */
#include "sql/data_source.h"

#include <strings.h>

#include "platform/odbc_api.h"

namespace morvento::sql {
namespace {

// An ODBC handle owned for its whole life; freed (after a disconnect for connections) on
// destruction.
class OdbcHandle {
 public:
  OdbcHandle() = default;
  OdbcHandle(SQLSMALLINT type, SQLHANDLE handle) : type_(type), handle_(handle) {}
  // The source is left null, so only one object frees the handle.
  OdbcHandle(OdbcHandle&& other) noexcept : type_(other.type_), handle_(other.handle_) {
    other.handle_ = SQL_NULL_HANDLE;
  }
  OdbcHandle& operator=(OdbcHandle&& other) noexcept {
    if (this != &other) {
      Reset();
      type_ = other.type_;
      handle_ = other.handle_;
      other.handle_ = SQL_NULL_HANDLE;
    }
    return *this;
  }
  ~OdbcHandle() { Reset(); }

  // Only a non-null handle is freed, so calling this twice, or on a moved-from object, does
  // nothing.
  void Reset() {
    if (handle_ != SQL_NULL_HANDLE) SQLFreeHandle(type_, handle_);
    handle_ = SQL_NULL_HANDLE;
  }
  SQLHANDLE get() const { return handle_; }
  explicit operator bool() const { return handle_ != SQL_NULL_HANDLE; }

 private:
  SQLSMALLINT type_ = 0;
  SQLHANDLE handle_ = SQL_NULL_HANDLE;
};

// SQL_SUCCESS_WITH_INFO counts as success, so driver warnings are not reported.
bool Succeeded(SQLRETURN rc) { return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO; }

// Only the first diagnostic record is read; the SQLSTATE is five characters plus the zero. With a
// null handle or no record, the generic reason is used.
SqlError Diagnose(SQLSMALLINT type, SQLHANDLE handle, std::string operation) {
  SQLCHAR state[6] = {};
  SQLINTEGER native = 0;
  SQLCHAR message[1024] = {};
  SQLSMALLINT length = 0;
  if (handle != SQL_NULL_HANDLE &&
      Succeeded(SQLGetDiagRec(type, handle, 1, state, &native, message, sizeof message, &length))) {
    return SqlError(std::move(operation), reinterpret_cast<char*>(message),
                    reinterpret_cast<char*>(state), static_cast<int>(native));
  }
  return SqlError(std::move(operation), "the ODBC driver gave no reason");
}

// SQL_WCHAR shares kChar with SQL_CHAR, but SQL_WVARCHAR has its own kind. Any other type code
// gives kOther.
ColumnKind KindOf(SQLSMALLINT sql_type) {
  switch (sql_type) {
    case SQL_TINYINT:
    case SQL_BIT:
      return ColumnKind::kTinyInt;
    case SQL_SMALLINT:
      return ColumnKind::kSmallInt;
    case SQL_INTEGER:
      return ColumnKind::kInteger;
    case SQL_BIGINT:
      return ColumnKind::kBigInt;
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
      return ColumnKind::kDouble;
    case SQL_DECIMAL:
    case SQL_NUMERIC:
      return ColumnKind::kNumeric;
    case SQL_TYPE_DATE:
    case SQL_DATE:
      return ColumnKind::kDate;
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP:
      return ColumnKind::kDateTime;
    case SQL_CHAR:
    case SQL_WCHAR:
      return ColumnKind::kChar;
    case SQL_VARCHAR:
      return ColumnKind::kVarChar;
    case SQL_WVARCHAR:
      return ColumnKind::kWideVarChar;
    case SQL_LONGVARCHAR:
    case SQL_WLONGVARCHAR:
      return ColumnKind::kLongText;
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY:
      return ColumnKind::kBinary;
    default:
      return ColumnKind::kOther;
  }
}

}  // namespace

// Names must be equal in length, so strncasecmp compares the whole name and "SKey" does not match
// "SKeyX". The first match wins, and -1 means absent, which InitArrayClone tests.
int ResultSet::ColumnIndex(std::string_view name) const {
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (columns[i].name.size() == name.size() &&
        strncasecmp(columns[i].name.c_str(), name.data(), name.size()) == 0) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

struct SqlDataSource::Handles {
  OdbcHandle environment;
  OdbcHandle connection;
  bool connected = false;

  // The body runs before the members are destroyed, so the disconnect comes first. The members
  // then go in reverse order: the connection is freed, then the environment.
  ~Handles() {
    if (connected) SQLDisconnect(connection.get());
  }
};

SqlDataSource::SqlDataSource() = default;
SqlDataSource::~SqlDataSource() = default;

bool SqlDataSource::Connect() {
  // The earlier connection is dropped first, so a failed Connect leaves the object disconnected. A
  // partial Handles block is freed when the local unique_ptr goes out of scope.
  Disconnect();
  auto handles = std::make_unique<Handles>();
  SQLHANDLE environment = SQL_NULL_HANDLE;
  if (!Succeeded(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment))) {
    last_error_ = SqlError("connect", "no ODBC environment");
    return false;
  }
  handles->environment = OdbcHandle(SQL_HANDLE_ENV, environment);
  // ODBC requires the version on the environment before a connection handle can be allocated from
  // it.
  SQLSetEnvAttr(environment, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  SQLHANDLE connection = SQL_NULL_HANDLE;
  if (!Succeeded(SQLAllocHandle(SQL_HANDLE_DBC, environment, &connection))) {
    last_error_ = Diagnose(SQL_HANDLE_ENV, environment, "connect");
    return false;
  }
  handles->connection = OdbcHandle(SQL_HANDLE_DBC, connection);
  auto text = [](const std::string& s) {
    // SQLConnect takes non-const SQLCHAR pointers, hence the cast.
    return reinterpret_cast<SQLCHAR*>(const_cast<char*>(s.c_str()));
  };
  SQLRETURN rc = SQLConnect(connection, text(data_source_name), SQL_NTS, text(user), SQL_NTS,
                            text(password), SQL_NTS);
  if (!Succeeded(rc)) {
    last_error_ = Diagnose(SQL_HANDLE_DBC, connection, "connect to " + data_source_name);
    return false;
  }
  handles->connected = true;
  handles_ = std::move(handles);
  last_error_.reset();
  return true;
}

void SqlDataSource::Disconnect() { handles_.reset(); }

bool SqlDataSource::connected() const { return handles_ != nullptr; }

void SqlDataSource::Fail(const SqlError& error) {
  last_error_ = error;
  if (display_errors && error_reporter_) error_reporter_(error);
}

ResultSet SqlDataSource::Run(std::string_view statement) {
  std::string text(statement);
  // The hook sees the text before the connection check, so even a statement that is never sent is
  // observed.
  if (statement_hook_) statement_hook_(text);
  // A missing connection raises the same native code as a server that went away.
  if (!handles_) throw SqlError(text, "not connected", "08003", kServerGoneAway);
  SQLHANDLE raw = SQL_NULL_HANDLE;
  if (!Succeeded(SQLAllocHandle(SQL_HANDLE_STMT, handles_->connection.get(), &raw))) {
    throw Diagnose(SQL_HANDLE_DBC, handles_->connection.get(), text);
  }
  // Owning the handle frees it on every exit, including each throw below.
  OdbcHandle statement_handle(SQL_HANDLE_STMT, raw);
  SQLRETURN rc = SQLExecDirect(raw, reinterpret_cast<SQLCHAR*>(text.data()),
                               static_cast<SQLINTEGER>(text.size()));
  ResultSet result;
  // SQLExecDirect answers SQL_NO_DATA, for example, for an UPDATE or DELETE that touched no rows.
  if (rc == SQL_NO_DATA) return result;
  if (!Succeeded(rc)) throw Diagnose(SQL_HANDLE_STMT, raw, text);
  SQLSMALLINT column_count = 0;
  SQLNumResultCols(raw, &column_count);
  if (column_count == 0) return result;  // a statement without a result set
  for (SQLSMALLINT c = 1; c <= column_count; ++c) {
    SQLCHAR name[256] = {};
    SQLSMALLINT name_length = 0, type = 0, decimals = 0, nullable = 0;
    SQLULEN size = 0;
    // Longer names are cut to 255 bytes; the return code is not checked.
    SQLDescribeCol(raw, c, name, sizeof name, &name_length, &type, &size, &decimals, &nullable);
    result.columns.push_back(
        ColumnInfo{reinterpret_cast<char*>(name), KindOf(type), static_cast<int>(size), decimals});
  }
  std::string buffer(4096, '\0');
  while (true) {
    rc = SQLFetch(raw);
    if (rc == SQL_NO_DATA) break;
    if (!Succeeded(rc)) throw Diagnose(SQL_HANDLE_STMT, raw, text);
    Row row;
    row.reserve(static_cast<std::size_t>(column_count));
    for (SQLSMALLINT c = 1; c <= column_count; ++c) {
      std::string value;
      SQLLEN indicator = 0;
      bool is_null = false;
      // Long values come in pieces: each call fills the buffer less its terminating zero.
      while (true) {
        rc = SQLGetData(raw, c, SQL_C_CHAR, buffer.data(), static_cast<SQLLEN>(buffer.size()),
                        &indicator);
        if (rc == SQL_NO_DATA) break;
        if (!Succeeded(rc)) throw Diagnose(SQL_HANDLE_STMT, raw, text);
        if (indicator == SQL_NULL_DATA) {
          is_null = true;
          break;
        }
        // A 10000-byte value with the 4096-byte buffer comes in as 4095 bytes while more remain
        // (indicator 10000, then 5905), then 1810 on SQL_SUCCESS, so 10000 in all. SQL_NO_TOTAL is
        // treated as a full buffer.
        std::size_t piece =
            (indicator == SQL_NO_TOTAL || indicator >= static_cast<SQLLEN>(buffer.size()))
                ? buffer.size() - 1
                : static_cast<std::size_t>(indicator);
        value.append(buffer.data(), piece);
        // SQL_SUCCESS marks the last piece, while SQL_SUCCESS_WITH_INFO means the value was cut
        // and more follows.
        if (rc == SQL_SUCCESS) break;
      }
      // NULL becomes an empty Cell, which stays distinct from a Cell holding "".
      row.push_back(is_null ? Cell() : Cell(std::move(value)));
    }
    result.rows.push_back(std::move(row));
  }
  return result;
}

// Rows are thrown away. The error is recorded and reported through Fail before abort_on_errors
// decides between rethrowing and returning false.
bool SqlDataSource::Execute(std::string_view statement) {
  try {
    Run(statement);
    last_error_.reset();
    return true;
  } catch (const SqlError& error) {
    Fail(error);
    if (abort_on_errors) throw;
    return false;
  }
}

// Raises whatever abort_on_errors says, after Fail has recorded the error.
ResultSet SqlDataSource::Query(std::string_view statement) {
  try {
    return Run(statement);
  } catch (const SqlError& error) {
    Fail(error);
    throw;
  }
}

std::vector<Row> SqlDataSource::QueryArray(std::string_view statement) {
  return Query(statement).rows;
}

// Uses the first column of the first row. nullopt means there was no row or no column, while a
// NULL value comes back as an empty Cell.
std::optional<Cell> SqlDataSource::QueryValue(std::string_view statement) {
  ResultSet result = Query(statement);
  if (result.rows.empty() || result.rows.front().empty()) return std::nullopt;
  return result.rows.front().front();
}

bool SqlDataSource::BeginTrans() {
  if (!handles_) return false;
  // The hook gets "BEGIN" as a label, though no statement text is sent; the transaction starts by
  // switching autocommit off.
  if (statement_hook_) statement_hook_("BEGIN");
  SQLHANDLE connection = handles_->connection.get();
  const bool begun = Succeeded(SQLSetConnectAttr(
      connection, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0));
  if (!begun) Fail(Diagnose(SQL_HANDLE_DBC, connection, "begin"));
  return begun;
}

bool SqlDataSource::CommitTrans() {
  if (!handles_) return false;
  if (statement_hook_) statement_hook_("COMMIT");
  SQLHANDLE connection = handles_->connection.get();
  bool committed = Succeeded(SQLEndTran(SQL_HANDLE_DBC, connection, SQL_COMMIT));
  if (!committed) Fail(Diagnose(SQL_HANDLE_DBC, connection, "commit"));
  // Autocommit is switched back on whether or not the commit succeeded, so later statements run on
  // their own again.
  SQLSetConnectAttr(connection, SQL_ATTR_AUTOCOMMIT,
                    reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
  return committed;
}

bool SqlDataSource::RollbackTrans() {
  if (!handles_) return false;
  if (statement_hook_) statement_hook_("ROLLBACK");
  SQLHANDLE connection = handles_->connection.get();
  const bool undone = Succeeded(SQLEndTran(SQL_HANDLE_DBC, connection, SQL_ROLLBACK));
  // Autocommit is switched back on after the rollback, as after a commit.
  SQLSetConnectAttr(connection, SQL_ATTR_AUTOCOMMIT,
                    reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
  return undone;
}

// NULL names are skipped; the order is the server's, and FindDb's positions count in it.
std::vector<std::string> SqlDataSource::Databases() {
  std::vector<std::string> names;
  for (const Row& row : QueryArray("Show Databases")) {
    if (!row.empty() && row.front()) names.push_back(*row.front());
  }
  return names;
}

}  // namespace morvento::sql
