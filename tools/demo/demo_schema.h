// The tables of a demo installation: every dBase table the request processor reads or writes,
// with its fields and the tags of its structural CDX. Tables that live in MySQL (the SQL
// catalogue lists them) are not part of it: the demo writes files only.
#ifndef MORVENTO_TOOLS_DEMO_DEMO_SCHEMA_H_
#define MORVENTO_TOOLS_DEMO_DEMO_SCHEMA_H_

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "xbase/dbf/dbf_table.h"

namespace morvento::demo {

// One tag of a table's structural index. The key expression is compiled by the expression
// evaluator and evaluated per record, as the interactive system does when it re-indexes.
struct DemoTag {
  std::string name;
  std::string key_expression;
  bool descending = false;
};

struct DemoTable {
  std::string folder;     // below the base folder: "Ventas"
  std::string name;       // "Facturas"; the logical name is folder + "\" + name
  std::string file_name;  // "FACTURAS.DBF", or "SYSTEM.CFG" for the configuration-like tables
  std::vector<xbase::FieldDefinition> fields;
  std::vector<DemoTag> tags;

  std::string logical_name() const { return folder + "\\" + name; }
  // The file beside the table with another extension: "FACTURAS.CDX".
  std::string SiblingFile(std::string_view extension) const;
  bool has_memo() const;
};

// The whole installation, folder by folder.
std::span<const DemoTable> DemoSchema();

// The table of a logical name ("Ventas\Facturas", without regard to case); nullptr when the
// demo has no such table.
const DemoTable* FindDemoTable(std::string_view logical_name);

// The configuration table written into the installation folder itself.
const std::vector<xbase::FieldDefinition>& ConfigurationFields();
inline constexpr std::string_view kConfigurationFile = "CLAVE.CFG";
inline constexpr std::string_view kDataFolder = "datos";

}  // namespace morvento::demo

#endif  // MORVENTO_TOOLS_DEMO_DEMO_SCHEMA_H_
