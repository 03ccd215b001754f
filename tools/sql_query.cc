// morvento-sql-query: connects the way a request run does (the user's entry of "Borvel.Ini" in
// a program folder, its ODBC data source, the service account) and runs one statement, printing
// the rows tab-separated. For an administrator checking a site's connection.
//
//   morvento-sql-query <program folder> "<statement>"
//
// Exit status: 0 done, 1 no connection (the reason is in <program folder>/Error.txt), 2 the
// statement failed, 64 bad usage.
#include <cstdio>
#include <string>

#include "sql/connection_setup.h"

namespace {

void PrintRows(const morvento::sql::ResultSet& result) {
  for (const morvento::sql::Row& row : result.rows) {
    std::string line;
    for (std::size_t i = 0; i < row.size(); ++i) {
      if (i > 0) line += '\t';
      line += row[i] ? *row[i] : "NULL";
    }
    std::puts(line.c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  morvento::platform::NativeFileSystem files;
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <program folder> <statement>\n", argv[0]);
    return 64;
  }
  morvento::sql::SqlContext context = morvento::sql::MakeSqlContext(files, argv[1], argv[1]);
  try {
    morvento::sql::ConnectSql(context);
  } catch (const morvento::sql::RunAborted& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
  try {
    context.data_source->abort_on_errors = false;
    PrintRows(context.data_source->Query(argv[2]));
  } catch (const morvento::sql::SqlError& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 2;
  }
  return 0;
}
