// The demo installation (demo_installation_helper.h) seen as the business tables the desktop
// program shares: requests go in as files and their answers come back as the program wrote them
// (Windows-1252), runs can overlap, and the tables are read back with the table engine: records,
// keys sought in the indexes, and the indexes checked by our verifier and by an independent
// reader.
#ifndef MORVENTO_TESTS_REQUEST_DEMO_SITE_H_
#define MORVENTO_TESTS_REQUEST_DEMO_SITE_H_

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "request/demo_installation_helper.h"
#include "xbase/core/value.h"

namespace morvento::testing {

using DemoRecord = std::map<std::string, xbase::Value>;

class DemoSite {
 public:
  DemoSite() = default;
  DemoSite(const DemoSite&) = delete;
  DemoSite& operator=(const DemoSite&) = delete;

  // False when there is no test server (the tests skip then, saying so).
  bool ready() const { return installation_.sql_ready(); }
  const std::string& folder() const { return installation_.folder(); }
  // The file of a logical table ("Ventas\\Pedidos") with its extension ("DBF", "CDX").
  std::string TableFile(const std::string& logical_name,
                        const std::string& extension = "DBF") const;

  // Writes the request file and runs the program on it; answers the response file's text
  // (empty when the run left none).
  std::string Ask(const std::string& name, const std::string& request) const;
  // Starts a run without waiting; Finish waits and answers the response text.
  int Start(const std::string& name, const std::string& request) const;
  std::string Finish(int pid, const std::string& name) const;
  // The response file of a request as it stands (empty when there is none).
  std::string Response(const std::string& name) const;

  // Every record of a table, deleted ones included (member "_DELETED"), in record order.
  std::vector<DemoRecord> Records(const std::string& logical_name) const;
  // The records whose key in `tag` equals `key` exactly (found by seeking in the index).
  std::vector<DemoRecord> Seek(const std::string& logical_name, const std::string& tag,
                               const xbase::Value& key) const;
  // Writes one field of a record (as the desktop program would, under the record's lock).
  void Put(const std::string& logical_name, std::uint32_t record, const std::string& field,
           const xbase::Value& value) const;
  // Findings of the verifier and of the independent reader over every tag of the table's CDX;
  // empty when the index is sound and both readers list the same records.
  std::vector<std::string> CheckIndex(const std::string& logical_name) const;

  // The first column of the first row of a query in the installation's database.
  std::optional<std::string> QueryValue(const std::string& statement) const;
  // Every row of a query in the installation's database (NULL cells as empty texts).
  std::vector<std::vector<std::string>> QueryRows(const std::string& statement) const;
  // Runs a statement in the installation's database as the server's administrator.
  bool RunSql(const std::string& statement) const;

  // The whole log of the runs.
  std::string Log() const;

 private:
  DemoInstallation installation_;
};

}  // namespace morvento::testing

#endif  // MORVENTO_TESTS_REQUEST_DEMO_SITE_H_
