// The business tests reach the private MariaDB server through the same fixture as the SQL
// tests; its one definition is compiled into this test program as well.
#include "sql/sql_server_helper.cc"  // NOLINT(bugprone-suspicious-include)
