// The demo installation as a site the program answers requests on: the business tables
// written by the demo writer into a temporary folder, and its SQL side (the demo's tables and
// rows, the service account, "Borvel.Ini" and the ODBC data source) in a database of its own
// on the private test server. Without a test server the site has no SQL side and a run stops
// at the SQL start-up, so the tests skip.
#ifndef MORVENTO_TESTS_REPORTS_DEMO_SITE_H_
#define MORVENTO_TESTS_REPORTS_DEMO_SITE_H_

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "common/temp_dir.h"
#include "xbase/core/value.h"

namespace morvento::testing {

// One record of a table: field name -> value, and its record number.
struct Record {
  std::uint32_t recno = 0;
  bool deleted = false;
  std::map<std::string, xbase::Value> fields;
  const xbase::Value& operator[](const std::string& name) const { return fields.at(name); }
  std::string Text(const std::string& name) const { return fields.at(name).text(); }
  double Number(const std::string& name) const { return fields.at(name).number(); }
};

class DemoSite {
 public:
  DemoSite();
  ~DemoSite();
  DemoSite(const DemoSite&) = delete;
  DemoSite& operator=(const DemoSite&) = delete;

  bool sql_ready() const { return !database_.empty(); }
  const std::string& folder() const { return dir_.path(); }
  // The file of a logical table (`Ventas\Facturas`) below the data folder.
  std::string TableFile(const std::string& logical_name) const;

  // Every record of a table in record order, read straight from its DBF file.
  std::vector<Record> Records(const std::string& logical_name) const;
  // Sets a field of every record of a table (a switch of a parameter table).
  void SetField(const std::string& logical_name, const std::string& field,
                const xbase::Value& value) const;

  // Writes the request into "intercambio/pos_<n>.json", runs the program on it from the
  // site's folder and answers the response file's bytes.
  std::string Ask(const std::string& request) const;
  // The log, each line's date and time replaced by "D T"; the log is emptied.
  std::string TakeLog() const;

 private:
  void SetUpSql();

  TempDir dir_;
  std::string database_;
};

}  // namespace morvento::testing

#endif  // MORVENTO_TESTS_REPORTS_DEMO_SITE_H_
