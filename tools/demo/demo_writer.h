// Writes a demo installation to disk: the configuration table CLAVE.CFG in the installation
// folder, and below its data folder every table of the schema (DBF, FPT for memo fields, and
// the structural CDX with its tags), filled with the given rows.
#ifndef MORVENTO_TOOLS_DEMO_DEMO_WRITER_H_
#define MORVENTO_TOOLS_DEMO_DEMO_WRITER_H_

#include <stdexcept>
#include <string>

#include "demo_rows.h"
#include "demo_schema.h"
#include "platform/clock.h"
#include "platform/file_system.h"

namespace morvento::demo {

// A row that names a field its table does not have, or a table the schema does not know.
class DemoError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct DemoTarget {
  std::string folder;  // absolute; created when missing
  platform::FileSystem& fs;
  const platform::Clock& clock;  // the tables' last-update date
};

// The base folder of the business tables inside the installation folder.
std::string DataFolder(const std::string& installation_folder);
// Where a table of the schema lives below the installation folder.
std::string TablePath(const std::string& installation_folder, const DemoTable& table);
std::string TableFilePath(const std::string& installation_folder, const DemoTable& table,
                          std::string_view extension);

// Writes the configuration table and every table of the schema. Existing files of the same
// names are replaced; other files in the folders are left alone.
void WriteInstallation(const DemoTarget& target, const DemoRows& rows);

// One table: creates it, appends the rows, builds its tags.
void WriteTable(const DemoTarget& target, const std::string& dbf_path, const std::string& cdx_path,
                const std::vector<xbase::FieldDefinition>& fields, const std::vector<Row>& rows,
                const std::vector<DemoTag>& tags);

}  // namespace morvento::demo

#endif  // MORVENTO_TOOLS_DEMO_DEMO_WRITER_H_
