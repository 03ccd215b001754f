/*
 * Tests TransBul, which turns a quantity written as whole packs plus loose units into decimal
 * packs (kToPacks) and back (kToPacksUnits), using the article's record in Stock/Articulo.dbf. The
 * fixture's logical field marks articles sold by the pack and its numeric field gives the pack
 * size. The cases cover sizes under and over 100, articles that keep their quantity, and a
 * caller's open or missing article table.
 */
#include "business/pack_quantity.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "business_tables.h"
#include "tables/name_file.h"

namespace morvento::business {
namespace {

using xbase::Value;

class PackQuantityTest : public BusinessTest {
 protected:
  PackQuantityTest() {
    // ArtDes, on the upper-cased description, gives a later test an order other than ArtCod to
    // leave on the caller's table.
    Write({"Stock/Articulo.dbf",
           {{"ACOD", 'C', 7}, {"ADES", 'C', 30}, {"AESBUL", 'L', 1}, {"ANUBUL", 'N', 6}},
           {{"ArtCod", "ACOD"}, {"ArtDes", "UPPER(ADES)"}},
           {{"DOCENA", "Huevos por docena", true, 12},
            {"GRUESA", "Tornillos por gruesa", true, 144},
            {"SUELTO", "Harina", false, 12},
            {"SINPACK", "Pack sin tamano", true, 0},
            {"NEGPACK", "Pack negativo", true, -6}}});
  }
};

TEST_F(PackQuantityTest, Conversions) {
  struct Case {
    const char* article;
    double quantity;
    PackDirection direction;
    double expected;
  };
  // Trace: 3.06 at 12 to the pack is 3 packs and 6 units, 6/12 = 0.5, so 3.5; 3.12 holds a full
  // pack of units and rolls over to 4; 2.072 at 144 is 72 units, half a pack.
  const Case cases[] = {
      // 12 to the pack: the fraction holds units with two decimals.
      {"DOCENA", 3.06, PackDirection::kToPacks, 3.5},
      {"DOCENA", 3.12, PackDirection::kToPacks, 4},
      {"DOCENA", 3.03, PackDirection::kToPacks, 3.25},
      {"DOCENA", 3, PackDirection::kToPacks, 3},
      {"DOCENA", 0.06, PackDirection::kToPacks, 0.5},
      {"DOCENA", 3.5, PackDirection::kToPacksUnits, 3.06},
      {"DOCENA", 3.25, PackDirection::kToPacksUnits, 3.03},
      {"DOCENA", 7, PackDirection::kToPacksUnits, 7},
      // More than 100 to the pack: three decimals, scale 1000.
      {"GRUESA", 2.072, PackDirection::kToPacks, 2.5},
      {"GRUESA", 2.144, PackDirection::kToPacks, 3},
      {"GRUESA", 2.5, PackDirection::kToPacksUnits, 2.072},
      // Articles not sold by the pack, unknown ones and pack sizes of zero or less keep the
      // quantity.
      {"SUELTO", 3.06, PackDirection::kToPacks, 3.06},
      {"NOEXIST", 3.06, PackDirection::kToPacks, 3.06},
      {"SINPACK", 3.5, PackDirection::kToPacks, 3.5},
      {"SINPACK", 3.5, PackDirection::kToPacksUnits, 3.5},
      {"NEGPACK", 3.06, PackDirection::kToPacks, 3.06},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.article) + " " + std::to_string(c.quantity) + " direction " +
                 std::to_string(static_cast<int>(c.direction)));
    EXPECT_NEAR(TransBul(run_, c.article, c.quantity, c.direction), c.expected, 1e-9);
  }
  // The call opened the article table itself and closed it again.
  EXPECT_FALSE(run_.areas().IsOpen("ARTICULO"));
}

TEST_F(PackQuantityTest, TheCallersArticleTableKeepsItsPlaceThenTakesTheOrderAsked) {
  tables::NameFile(run_, "Stock\\Articulo");
  xbase::WorkArea* area = run_.areas().Find("ARTICULO");
  ASSERT_NE(area, nullptr);
  // The caller's table is put on the description order and on a record other than DOCENA's, so any
  // move the lookup makes must be undone.
  area->OrdSetFocus("ArtDes");
  area->GoTo(4);
  EXPECT_NEAR(TransBul(run_, "DOCENA", 1.06, PackDirection::kToPacks), 1.5, 1e-9);
  EXPECT_EQ(area->OrdName(), "ARTDES");
  EXPECT_EQ(area->RecNo(), 4u);
  // Given an order name, the call leaves the caller's table on that order, though the record is
  // still restored.
  EXPECT_NEAR(TransBul(run_, "DOCENA", 1.5, PackDirection::kToPacksUnits, "ArtCod"), 1.06, 1e-9);
  EXPECT_EQ(area->OrdName(), "ARTCOD");
  EXPECT_EQ(area->RecNo(), 4u);
}

TEST_F(PackQuantityTest, MissingArticleTableKeepsTheQuantity) {
  // With the table file gone there is no article, so the quantity passes through unchanged.
  std::filesystem::remove(dir_.File("datos/Stock/Articulo.dbf"));
  EXPECT_DOUBLE_EQ(TransBul(run_, "DOCENA", 3.06, PackDirection::kToPacks), 3.06);
}

}  // namespace
}  // namespace morvento::business
