/*
 * Answers where a logical table lives and which index tags it has, from lists compiled in from
 * catalogue.inc plus a mirror list set at run time. kIndexRows is split into the parallel arrays
 * kIndexKeys and kTagNames, so entry i of one matches entry i of the other. Route, FindTag and
 * MirrorKey search these lists with upper-case names that DbfKey and the other name helpers
 * derive.
 */
#include "sql/catalogue.h"

#include <array>

#include "xbase/core/text.h"

namespace morvento::sql {
namespace {

constexpr std::string_view kEntrySeparator = "<->";

// The same catalogue.inc is read here with MORVENTO_SQL_TABLE defined, building the list of SQL
// table names.
constexpr std::string_view kSqlTables[] = {
#define MORVENTO_SQL_TABLE(name) name,
#include "sql/catalogue.inc"
#undef MORVENTO_SQL_TABLE
};

struct IndexRow {
  std::string_view entry;
  std::string_view tag;
};

constexpr IndexRow kIndexRows[] = {
#define MORVENTO_INDEX_TAG(entry, tag) {entry, tag},
#include "sql/catalogue.inc"
#undef MORVENTO_INDEX_TAG
};

// Built at compile time, so index_keys() and tag_names() hand out spans over static arrays that
// keep the indexes of kIndexRows.
constexpr auto kIndexKeys = [] {
  std::array<std::string_view, std::size(kIndexRows)> keys{};
  for (std::size_t i = 0; i < keys.size(); ++i) keys[i] = kIndexRows[i].entry;
  return keys;
}();

constexpr auto kTagNames = [] {
  std::array<std::string_view, std::size(kIndexRows)> tags{};
  for (std::size_t i = 0; i < tags.size(); ++i) tags[i] = kIndexRows[i].tag;
  return tags;
}();

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

std::string RemoveAll(std::string text, std::initializer_list<std::string_view> parts) {
  for (std::string_view part : parts) text = xbase::ReplaceAll(text, part, "");
  return text;
}

// Splits at the last backslash: "Ventas\Facturas" gives ("Ventas", "Facturas"); a name without one
// has an empty folder.
std::pair<std::string_view, std::string_view> SplitLogical(std::string_view logical_name) {
  std::size_t slash = logical_name.rfind('\\');
  if (slash == std::string_view::npos) return {"", logical_name};
  return {logical_name.substr(0, slash), logical_name.substr(slash + 1)};
}

}  // namespace

std::span<const std::string_view> Catalogue::sql_tables() { return kSqlTables; }
std::span<const std::string_view> Catalogue::index_keys() { return kIndexKeys; }
std::span<const std::string_view> Catalogue::tag_names() { return kTagNames; }

TableKind Catalogue::Route(std::string_view logical_name) const {
  auto [folder, table] = SplitLogical(logical_name);
  // For "Ventas\Facturas" the candidate is "VENTAS_FACTURAS", which must equal a listed name
  // exactly.
  std::string candidate = xbase::Upper(std::string(folder) + "_" + std::string(table));
  for (std::string_view name : kSqlTables) {
    if (name == candidate) return TableKind::kSql;
  }
  // Not SQL: the DBF key only has to begin an index entry, so a table matches its "TABLE<->KEY"
  // entries; a name that matches nothing is kDos.
  const std::string dbf_prefix = DbfKey(logical_name);
  for (std::string_view entry : kIndexKeys) {
    if (StartsWith(entry, dbf_prefix)) return TableKind::kDbf;
  }
  return TableKind::kDos;
}

std::string Catalogue::DbfKey(std::string_view logical_name) {
  auto [folder, table] = SplitLogical(logical_name);
  // "Principa\GesVenta.mnu" gives "PRINCIPA_GESVENTA".
  return xbase::Upper(folder) + "_" + RemoveAll(xbase::Upper(table), {".MNU", ".TLB"});
}

std::string Catalogue::SqlTableName(std::string_view logical_name) {
  return RemoveAll(xbase::Upper(xbase::ReplaceAll(logical_name, "\\", "_")),
                   {".CFG", ".MNU", ".TLB", ".FLD"});
}

std::string Catalogue::DatasetName(std::string_view logical_name) {
  std::string table(SplitLogical(logical_name).second);
  // The extensions are removed as written in upper or lower case, keeping the name's spelling.
  for (std::string_view ext : {".CFG", ".MNU", ".TLB", ".FLD"}) {
    std::string upper = xbase::Upper(table);
    // Each match is cut from both copies at the same position, so upper and table stay aligned for
    // the next find.
    for (std::size_t at = upper.find(ext); at != std::string::npos; at = upper.find(ext)) {
      table.erase(at, ext.size());
      upper.erase(at, ext.size());
    }
  }
  return table;
}

std::optional<TagMatch> Catalogue::FindTag(std::string_view table, std::string_view tag) const {
  std::string name = xbase::Upper(table);
  if (std::size_t dot = name.find('.'); dot != std::string::npos) name.erase(0, dot + 1);
  std::size_t first = 0;
  while (first < kIndexKeys.size() && !StartsWith(kIndexKeys[first], name)) ++first;
  std::string wanted = xbase::Upper(tag);
  // The scan starts at the first entry that begins with the name and goes on while entries contain
  // it; the first entry whose tag begins with the wanted text decides.
  for (std::size_t i = first;
       i < kIndexKeys.size() && kIndexKeys[i].find(name) != std::string_view::npos; ++i) {
    if (!StartsWith(xbase::Upper(kTagNames[i]), wanted)) continue;
    std::size_t separator = kIndexKeys[i].find(kEntrySeparator);
    if (separator == std::string_view::npos) return std::nullopt;  // a table without tags
    return TagMatch{std::string(kIndexKeys[i].substr(separator + kEntrySeparator.size()))};
  }
  return std::nullopt;
}

void Catalogue::SetMirrored(const std::vector<std::pair<std::string, std::string>>& rows) {
  mirrored_.clear();
  for (const auto& [table, key] : rows) {
    // Stored upper case so that MirrorKey can compare against an upper-cased prefix.
    mirrored_.push_back(
        xbase::Upper(xbase::AllTrim(table) + std::string(kEntrySeparator) + xbase::AllTrim(key)));
  }
}

std::optional<std::string> Catalogue::MirrorKey(std::string_view table) const {
  std::string prefix = xbase::Upper(table);
  for (const std::string& entry : mirrored_) {
    if (!StartsWith(entry, prefix)) continue;
    std::size_t separator = entry.find(kEntrySeparator);
    // An entry without a separator yields an empty key, not nothing; only a name that matches no
    // entry yields nullopt.
    if (separator == std::string::npos) return std::string();
    return entry.substr(separator + kEntrySeparator.size());
  }
  return std::nullopt;
}

}  // namespace morvento::sql
