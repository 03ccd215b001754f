// The records of a demo installation before they are written: per logical table name, rows of
// (field name, value). Fields a row does not name stay blank.
#ifndef MORVENTO_TOOLS_DEMO_DEMO_ROWS_H_
#define MORVENTO_TOOLS_DEMO_DEMO_ROWS_H_

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "xbase/core/text.h"
#include "xbase/core/value.h"

namespace morvento::demo {

struct Row {
  std::vector<std::pair<std::string, xbase::Value>> values;

  Row& Set(std::string field, xbase::Value value) {
    values.emplace_back(std::move(field), std::move(value));
    return *this;
  }
};

class DemoRows {
 public:
  // The rows of a table, created empty on first use. Names compare without regard to case.
  std::vector<Row>& Of(std::string_view logical_name) {
    return tables_[xbase::Upper(logical_name)];
  }
  const std::vector<Row>* Find(std::string_view logical_name) const {
    auto it = tables_.find(xbase::Upper(logical_name));
    return it == tables_.end() ? nullptr : &it->second;
  }
  Row& Append(std::string_view logical_name) { return Of(logical_name).emplace_back(); }
  // The upper-cased names of every table that has rows.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& [name, table_rows] : tables_) names.push_back(name);
    return names;
  }

 private:
  std::map<std::string, std::vector<Row>> tables_;
};

}  // namespace morvento::demo

#endif  // MORVENTO_TOOLS_DEMO_DEMO_ROWS_H_
