/*
 * Checks the table catalogue. It covers the list of SQL-held table names and the order and pairing
 * of the index entries. It also covers how a logical path is routed to SQL, DBF or DOS storage and
 * given its SQL and dataset names. The remaining checks are the key expression found for a table
 * and tag, and the mirrored tables set from name and key pairs.
 */
#include "sql/catalogue.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace morvento::sql {
namespace {

TEST(CatalogueTest, SqlTableListIsCompleteUniqueAndUpperCase) {
  std::set<std::string_view> names;
  for (std::string_view name : Catalogue::sql_tables()) {
    EXPECT_TRUE(names.insert(name).second) << "listed twice: " << name;
    for (char c : name) EXPECT_FALSE(c >= 'a' && c <= 'z') << name;
  }
  // The exact count catches entries dropped or added by mistake; the names checked below come from
  // different folders, and two of them keep a file extension.
  EXPECT_EQ(names.size(), 623u);
  EXPECT_TRUE(names.contains("BANCOS_DATOSDA"));
  EXPECT_TRUE(names.contains("PRINCIPA_GESVENTA.MNU"));
  EXPECT_TRUE(names.contains("TOOLBAR_GESVENTA.TLB"));
  EXPECT_TRUE(names.contains("WORKFLOW_WOBJETO"));
}

// The tag lookup stops at the first entry that does not name the table, so the entries of one
// table must stand together; tags and keys are parallel lists.
TEST(CatalogueTest, IndexEntriesOfATableStandTogether) {
  ASSERT_EQ(Catalogue::index_keys().size(), Catalogue::tag_names().size());
  std::map<std::string, std::size_t> last_seen;
  std::string previous;
  for (std::size_t i = 0; i < Catalogue::index_keys().size(); ++i) {
    std::string_view entry = Catalogue::index_keys()[i];
    // An entry without "<->" makes find return npos, so substr takes the whole entry as the table
    // name.
    std::string table(entry.substr(0, entry.find("<->")));
    if (table != previous) {
      // A table seen before, but not in the entry just before, means another table's entries were
      // placed inside its run.
      EXPECT_FALSE(last_seen.contains(table)) << table << " is split at entry " << i;
    }
    last_seen[table] = i;
    previous = table;
    bool has_key = entry.find("<->") != std::string_view::npos;
    // Position by position, an entry with a key expression must have a tag name, and a bare table
    // entry an empty one.
    EXPECT_EQ(has_key, !Catalogue::tag_names()[i].empty()) << entry;
  }
}

struct RouteCase {
  const char* logical;
  TableKind kind;
  const char* sql_name;
};

TEST(CatalogueTest, Routing) {
  // SqlTableName joins folder and name with an underscore, upper-cases them whatever the path's
  // case, and drops any extension (GesVenta.mnu gives PRINCIPA_GESVENTA). An SQL route needs the
  // whole listed name, so SeguC stays DOS, while the DBF cases also accept a shortened name such
  // as Factu.
  const RouteCase cases[] = {
      {"Principa\\GesVenta.mnu", TableKind::kSql, "PRINCIPA_GESVENTA"},
      {"TOOLBAR\\GesVenta.tlb", TableKind::kSql, "TOOLBAR_GESVENTA"},
      {"Ventas\\cartdefi", TableKind::kSql, "VENTAS_CARTDEFI"},
      {"VEntas\\CliPVFac", TableKind::kSql, "VENTAS_CLIPVFAC"},
      {"Principa\\Segu", TableKind::kSql, "PRINCIPA_SEGU"},
      {"Principa\\SeguC", TableKind::kDos, "PRINCIPA_SEGUC"},  // only a prefix of an SQL name
      {"Agenda\\Cartas", TableKind::kSql, "AGENDA_CARTAS"},
      {"Ventas\\Facturas", TableKind::kDbf, "VENTAS_FACTURAS"},
      {"Ventas\\Factu", TableKind::kDbf, "VENTAS_FACTU"},  // DBF routing is "begins with"
      {"Caja\\ParamCaj", TableKind::kDbf, "CAJA_PARAMCAJ"},
      {"Ventas\\IvaVen", TableKind::kDbf, "VENTAS_IVAVEN"},  // "VENTAS_IVAVEN2" is SQL
      {"Ventas\\FicPen", TableKind::kDbf, "VENTAS_FICPEN"},  // "VENTAS_FICPENCA" is SQL
      {"Principa\\System.Cfg", TableKind::kDos, "PRINCIPA_SYSTEM"},
      {"HOtel\\Tarifas", TableKind::kDos, "HOTEL_TARIFAS"},
      {"Tarifas", TableKind::kDos, "TARIFAS"},
  };
  Catalogue catalogue;
  for (const RouteCase& c : cases) {
    EXPECT_EQ(catalogue.Route(c.logical), c.kind) << c.logical;
    EXPECT_EQ(Catalogue::SqlTableName(c.logical), c.sql_name) << c.logical;
  }
  // DatasetName keeps only the file name, with its extension dropped and its case as written.
  EXPECT_EQ(Catalogue::DatasetName("Principa\\GesVenta.mnu"), "GesVenta");
  EXPECT_EQ(Catalogue::DatasetName("Ventas\\cartdefi"), "cartdefi");
}

struct TagCase {
  const char* table;
  const char* tag;
  std::optional<std::string> key;
};

TEST(CatalogueTest, TagLookup) {
  // The table may come in any case and with a database prefix, and the tag matches by its
  // beginning, in any case, taking the first listed tag that begins with it. A table listed
  // without tags, an unknown tag, or a table outside the list gives no match.
  const TagCase cases[] = {
      {"STOCK_ARTICULO", "ArtCod", "ACOD"},
      {"STOCK_ARTICULO", "artdes", "UPPER(ADES)"},
      {"VENTAS_FACTURAS", "FacCli", "FCLI+DTOS(FFECHA)"},
      {"VENTAS_FACTURAS", "FACTEC", "FCLI+FCOMPRO+IIF(FTER,\"T\",\" \")"},
      {"VENTAS_FACTURAS", "FAC", "FCOD"},  // the first tag that begins with it
      {"kmx_sql_x.CAJA_CASHNOTA", "codnota", "CMOVCON,CCODIMOVI"},
      {"caja_rengmone", "RENCOMP", "RCOMP,RCOD,RREN"},
      {"CAJA_CHEQUES", "CheFecha", "IIF(CCARTERA,\" \",\"!\")+DTOS(CFECHA)"},
      {"CAJA_COEPLAN", "COEPT", "CPLA+CTAR+STRZERO(CCUO,2)"},
      {"AGENDA_CARTAS", "Anything", std::nullopt},  // listed without tags
      {"STOCK_ARTICULO", "NoSuchTag", std::nullopt},
      {"HOTEL_TARIFAS", "TarCod", std::nullopt},
  };
  Catalogue catalogue;
  for (const TagCase& c : cases) {
    std::optional<TagMatch> match = catalogue.FindTag(c.table, c.tag);
    ASSERT_EQ(match.has_value(), c.key.has_value()) << c.table << " " << c.tag;
    if (match) {
      EXPECT_EQ(match->key_expression, *c.key) << c.table << " " << c.tag;
    }
  }
}

TEST(CatalogueTest, MirrorList) {
  Catalogue catalogue;
  // Names and keys are trimmed, upper-cased and joined with "<->". MirrorKey finds a listed table
  // that begins with the name asked for, in any case.
  catalogue.SetMirrored({{" Ventas_Clientes ", " CCod "}, {"Stock_Articulo", "AUCod"}});
  EXPECT_EQ(catalogue.mirrored(),
            (std::vector<std::string>{"VENTAS_CLIENTES<->CCOD", "STOCK_ARTICULO<->AUCOD"}));
  EXPECT_EQ(catalogue.MirrorKey("Stock_Articulo"), "AUCOD");
  EXPECT_EQ(catalogue.MirrorKey("VENTAS_CLI"), "CCOD");  // "begins with", as the opener asks
  EXPECT_EQ(catalogue.MirrorKey("VENTAS_FACTURAS"), std::nullopt);
}

}  // namespace
}  // namespace morvento::sql
