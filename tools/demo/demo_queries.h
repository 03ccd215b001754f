// The fixed rows the dashboard queries need, appended after the generated demo data (the
// SQL side of them is demo_queries.sql, loaded after demo_mysql.sql).
#ifndef MORVENTO_TOOLS_DEMO_DEMO_QUERIES_H_
#define MORVENTO_TOOLS_DEMO_DEMO_QUERIES_H_

#include <string_view>

#include "demo_rows.h"

namespace morvento::demo {

// The branch the fixed documents belong to: its name is longer than a chart label.
inline constexpr std::string_view kQueryBranch = "02";

void AddQueryRows(DemoRows& rows);

}  // namespace morvento::demo

#endif  // MORVENTO_TOOLS_DEMO_DEMO_QUERIES_H_
