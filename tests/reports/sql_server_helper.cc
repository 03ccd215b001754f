// The demo sites reach the private MariaDB server through the same helper as the SQL tests;
// its one definition is compiled into this test program as well.
#include "sql/sql_server_helper.cc"  // NOLINT(bugprone-suspicious-include)
