// The table catalogue of a run: where each logical table lives (MySQL or DBF files) and which
// index tags it has. The built-in lists come from catalogue.inc, compiled in as static data, so
// building the catalogue costs nothing per run; only the mirror list (`ADUPLISQL`) is read from
// the database at start-up.
//
//   sql_tables()  `ATABLASSQL`  SQL table names, upper case, ".MNU"/".TLB" kept
//   index_keys()  `ATABLASDBF`  "TABLE<->KEY" (or "TABLE" for a table without tags), upper case
//   tag_names()   `ATAGSDBF`    parallel to index_keys(): the tag name as written, "" for none
//   mirrored()    `ADUPLISQL`   "TABLE<->KEYCOLUMN", upper case
#ifndef MORVENTO_SQL_CATALOGUE_H_
#define MORVENTO_SQL_CATALOGUE_H_

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace morvento::sql {

enum class TableKind { kSql, kDbf, kDos };

struct TagMatch {
  std::string key_expression;  // the text after "<->"
};

class Catalogue {
 public:
  // `INITARRAYSQL`: the built-in lists; the mirror list starts empty.
  Catalogue() = default;

  static std::span<const std::string_view> sql_tables();
  static std::span<const std::string_view> index_keys();
  static std::span<const std::string_view> tag_names();
  const std::vector<std::string>& mirrored() const { return mirrored_; }

  // Where a logical name ("Ventas\Facturas", "Principa\GesVenta.mnu") lives. An SQL table must
  // be listed in full ("PRINCIPA_SEGU" does not match "PRINCIPA_SEGUCA"); a DBF table only needs
  // to be the beginning of an index entry.
  TableKind Route(std::string_view logical_name) const;

  // The key of a logical name in the dBase lists (`ATABLASDBF`, `ADUPLISQL`): folder, "_" and
  // table, upper case, ".MNU" and ".TLB" removed from the table part.
  static std::string DbfKey(std::string_view logical_name);

  // The SQL table name of a logical name: backslash to "_", upper case, ".CFG", ".MNU", ".TLB"
  // and ".FLD" removed.
  static std::string SqlTableName(std::string_view logical_name);
  // The dataset name: the table part with the same extensions removed.
  static std::string DatasetName(std::string_view logical_name);

  // The key expression of tag `tag` of SQL table `table` (a "db.table" name is cut after its
  // first "."); tags compare without regard to case, by "begins with".
  std::optional<TagMatch> FindTag(std::string_view table, std::string_view tag) const;

  // `INITARRAYCLONE`'s result: rows of (SNombre, SKey), trimmed and joined by "<->".
  void SetMirrored(const std::vector<std::pair<std::string, std::string>>& rows);
  // The unique key column of a mirrored DBF table (folder + "_" + table, "begins with").
  std::optional<std::string> MirrorKey(std::string_view table) const;

 private:
  std::vector<std::string> mirrored_;
};

}  // namespace morvento::sql

#endif  // MORVENTO_SQL_CATALOGUE_H_
