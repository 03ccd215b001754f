// The printed descriptions of invoice lines, rule by rule, over the caller's open tables.
#include "business/line_description.h"

#include <gtest/gtest.h>

#include "business_tables.h"
#include "tables/name_file.h"
#include "xbase/core/text.h"

namespace morvento::business {
namespace {

using xbase::PadRight;

// 46 places. After the "1x1 " prefix the line already fills 50, so adding an attribute forces the
// name to be cut.
constexpr const char* kLongName = "Tela de algodon peinado para camisas de vestir";  // 46

class LineDescriptionTest : public BusinessTest {
 protected:
  // In ArtiEcu, AACT1 to AACT4 mark which of the four quantities are shown and AECUUNI selects the
  // per-unit rule. ECU1 and ECU3 are per unit. ECU2 is not, and shows quantities 1 and 3.
  LineDescriptionTest() {
    Write({"Stock/Articulo.dbf",
           {{"ACOD", 'C', 7}, {"ADES", 'C', 50}, {"ASHORTDES", 'C', 20}, {"AKMED", 'C', 8}},
           {{"ArtCod", "ACOD"}},
           {{"ECU1", "Tela por metro", "", ""},
            {"ECU2", "Cable por rollo", "", ""},
            {"ECU3", kLongName, "", ""},
            {"ART0001", "Yerba mate 1 kg", "Yerba 1kg", "MED00001"},
            {"ART0002", "Azucar 1 kg", "", ""}}});
    Write({"Stock/ArtiEcu.dbf",
           {{"ACOD", 'C', 7},
            {"AACT1", 'L', 1},
            {"AACT2", 'L', 1},
            {"AACT3", 'L', 1},
            {"AACT4", 'L', 1},
            {"AECUUNI", 'L', 1}},
           {{"ArtiEcu", "ACOD"}},
           {{"ECU1", true, true, true, false, true},
            {"ECU2", true, false, true, false, false},
            {"ECU3", true, true, false, false, true}}});
    Write({"Stock/Atributo.dbf",
           {{"ACOD", 'C', 5}, {"ADES", 'C', 30}},
           {{"AtriCod", "ACOD"}},
           {{"ROJ", "Rojo intenso"}}});
    Write({"Ventas/BoniCon.dbf",
           {{"BCOD", 'C', 16}, {"RLEY", 'C', 30}},
           {{"BoniCod", "BCOD"}},
           {{"0000003001T", "Cliente frecuente"}}});
    Write({"Stock/Rubros.dbf",
           {{"RCOD", 'C', 2}, {"RDES", 'C', 30}},
           {{"RubDes", "RDES"}, {"RubCod", "RCOD"}},
           {{"01", "Almacen"}, {"02", "Bebidas"}}});
    Write({"Stock/Insumos.dbf",
           {{"ICOD", 'C', 7}, {"IDES", 'C', 50}},
           {{"InsuCod", "ICOD"}},
           {{"INS0001", "Bolsas de papel"}}});
    Write({"Stock/Combusti.dbf",
           {{"CCOD", 'C', 3}, {"CDES", 'C', 30}},
           {{"CombCod", "CCOD"}},
           {{"GAS", "Nafta super"}}});
    Write({"Health/Medicine.dbf",
           {{"MCOD", 'C', 8}, {"MDES", 'C', 50}},
           {{"MedCod", "MCOD"}},
           {{"MED00001", "Ibuprofeno 400 mg x 20"}}});
    // In RFAC+RREN order, FA000000's D line comes first, so a blank invoice reaches that legend.
    Write({"Ventas/RenFac.dbf",
           {{"RFAC", 'C', 8}, {"RREN", 'C', 4}, {"RDES", 'C', 50}},
           {{"RengloF", "RFAC+RREN"}},
           {{"FA000000", "D001", "Leyenda de otra factura"},
            {"FA000001", "0001", "Yerba mate 1 kg"},
            {"FA000001", "D001", "Pago contado"}}});
    // These tables are opened as the caller's, because NomArt finds nothing once they are closed
    // (see the last test). Health/Medicine is left closed here.
    for (const char* table :
         {"Stock\\Articulo", "Stock\\ArtiEcu", "Stock\\Atributo", "Ventas\\BoniCon",
          "Stock\\Rubros", "Stock\\Insumos", "Stock\\Combusti"}) {
      tables::NameFile(run_, table);
    }
    // RenFac is opened under the alias that Args passes as line_alias.
    tables::OpenOptions lines;
    lines.alias = "RENGLOFA";
    tables::NameFile(run_, "Ventas\\RenFac", lines);
  }

  // Base arguments: the invoice lines alias, invoice FA000001, and codes prefixed with the
  // invoice.
  LineDescriptionArgs Args(const std::string& code) {
    LineDescriptionArgs args;
    args.code = code;
    args.line_alias = "RENGLOFA";
    args.invoice = "FA000001";
    args.prefix_with_invoice = true;
    return args;
  }
};

TEST_F(LineDescriptionTest, EquivalenceQuantities) {
  struct Case {
    const char* name;
    LineDescriptionArgs args;
    std::string expected;
  };
  // Defaults are 3 decimals, no attribute and a length of 50.
  auto with = [&](const char* code, std::array<double, 4> q, int decimals = 3,
                  const char* attribute = "", int length = 50) {
    LineDescriptionArgs args = Args(code);
    args.equivalent = q;
    args.decimals = decimals;
    args.attribute = attribute;
    args.length = length;
    return args;
  };
  // With ECU2 and {2, 5, 1.5, 0}, only the active quantities 1 and 3 appear, each 9 wide with 2
  // decimals: "     2.00x     1.50". The attribute takes five places: the start of its
  // description, or blanks when it is unknown.
  const Case cases[] = {
      // Per unit: quantities 1 and 2, trimmed, the last "x" blanked.
      {"per unit", with("ECU1", {2, 3, 7, 0}), PadRight("2.000x3.000 Tela por metro", 50)},
      {"per unit, no first quantity", with("ECU1", {0, 3, 0, 0}), PadRight("Tela por metro", 50)},
      // Otherwise every active non-zero quantity, untrimmed.
      {"all active", with("ECU2", {2, 5, 1.5, 0}, 2),
       PadRight("     2.00x     1.50 Cable por rollo", 50)},
      {"none active and non-zero", with("ECU2", {0, 5, 0, 4}, 2), PadRight("Cable por rollo", 50)},
      {"attribute", with("ECU1", {2, 3, 0, 0}, 3, "ROJ"),
       PadRight("2.000x3.000 Tela por metro Rojo ", 50)},
      {"attribute at 45", with("ECU3", {1, 1, 0, 0}, 0, "ROJ"),
       std::string("1x1 Tela de algodon peinado para camisas de  Rojo ")},
      {"unknown attribute", with("ECU1", {2, 3, 0, 0}, 3, "XYZ"),
       PadRight("2.000x3.000 Tela por metro      ", 50)},
      {"length 30", with("ECU1", {2, 3, 0, 0}, 3, "", 30), "2.000x3.000 Tela por metro    "},
      {"length 0 is 50", with("ECU1", {2, 3, 0, 0}, 3, "", 0),
       PadRight("2.000x3.000 Tela por metro", 50)},
      {"unknown article", with("NOPE", {2, 0, 0, 0}), std::string(50, ' ')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(NomArt(run_, c.args), c.expected);
  }
}

// A DESC code gives "Bonif" for a positive percentage and "Recar" with the absolute value for a
// negative one. A zero percentage shows "Bonif  $ ", and a non-zero instalment replaces the text.
// The legend in parentheses comes from the invoice's D line.
TEST_F(LineDescriptionTest, CodeRules) {
  struct Case {
    const char* name;
    LineDescriptionArgs args;
    std::string expected;
  };
  auto with = [&](const char* code, double percentage = 0) {
    LineDescriptionArgs args = Args(code);
    args.percentage = percentage;
    return args;
  };
  LineDescriptionArgs instalments = with("DESC001");
  instalments.instalment = 150;
  LineDescriptionArgs no_invoice = with("DESC001", 10);
  no_invoice.invoice = std::string(7, ' ');
  // With bonus_for "S", the BoniCon legend of this customer and bonus key is shown in 30 places.
  // With "N" it is not, and the fixed text appears.
  LineDescriptionArgs bonus = with("BON0001");
  bonus.customer = "0000003";
  bonus.bonus_key = "001";
  bonus.bonus_for = "S";
  LineDescriptionArgs bonus_f = bonus;
  bonus_f.bonus_for = "N";
  LineDescriptionArgs room_rate = with("HT101AB");
  room_rate.show_rate_name = true;
  room_rate.rate_code = "T1";  // no rate table in this installation: the room stays
  // Room charges are 27 places wide and telephone charges 30, not 50. A code ending in 1 adds the
  // "<F5>" note.
  const Case cases[] = {
      // 2. Discounts and surcharges, with the legend of the invoice's "D" line.
      {"discount", with("DESC001", 10), PadRight("Bonif 10.00 % (Pago contado) ", 50)},
      {"surcharge", with("DESC002", -5), PadRight("Recar  5.00 % ", 50)},
      {"zero", with("DESC001", 0), PadRight("Bonif  $ (Pago contado) ", 50)},
      {"instalments", instalments, PadRight("Plan Cuotas", 50)},
      {"RECS", with("RECS001", -12.5), PadRight("12.50 % (Pago contado) ", 50)},
      {"first line without invoice", no_invoice,
       PadRight("Bonif 10.00 % (Leyenda de otra factura) ", 50)},
      // 3. Surcharges without a percentage.
      {"card plan", with("RECT"), PadRight("Plan de Pago con Tarjeta", 50)},
      {"automatic surcharge", with("REC1234"), PadRight("Recargo Autom\xA0tico", 50)},
      // 4. Bonuses.
      {"bonus legend", bonus, "Bonif. " + PadRight("Cliente frecuente", 30) + std::string(18, ' ')},
      {"bonus without legend", bonus_f, "Bonif. Autom\xA0tica" + std::string(18, ' ')},
      // 5. and 6. Hotel charges.
      {"room", with("HT101AB"), "ALOJAMIENTO HAB. 101AB     "},
      {"room, rate not found", room_rate, "ALOJAMIENTO HAB. 101AB     "},
      {"telephone", with("TEL"),
       PadRight("Telefon\xA1"
                "a en Hotel",
                30)},
      {"telephone key", with("TE1"),
       PadRight("Telefon\xA1"
                "a en Hotel <F5>",
                30)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(NomArt(run_, c.args), c.expected);
  }
}

// The flags choose the table: supply uses Insumos, fuel uses Combusti, and a two-character code
// uses Rubros. A four-character code or a full invoice key uses the invoice lines. Anything else
// is an article, which uses its short name when that is not blank and its AKMED medicine when
// medicine is set.
TEST_F(LineDescriptionTest, DescriptionsFromTheCodesTable) {
  struct Case {
    const char* name;
    LineDescriptionArgs args;
    std::string expected;
  };
  LineDescriptionArgs supply = Args("INS0001");
  supply.supply = true;
  LineDescriptionArgs fuel = Args("GAS");
  fuel.fuel_kind = "A";
  // The extra text is appended only when a fuel kind is given, as the plain "fuel" case shows.
  fuel.fuel_extra = "Patente AB123CD";
  LineDescriptionArgs short_name = Args("ART0001");
  short_name.short_description = true;
  LineDescriptionArgs no_short_name = Args("ART0002");
  no_short_name.short_description = true;
  LineDescriptionArgs medicine = Args("ART0001");
  medicine.medicine = true;
  // Without the invoice prefix, "0001" matches no line key.
  LineDescriptionArgs line_no_prefix = Args("0001");
  line_no_prefix.prefix_with_invoice = false;
  // The group case finds "Bebidas" although Rubros' first tag orders by description.
  const Case cases[] = {
      {"supply", supply, PadRight("Bolsas de papel", 50)},
      {"fuel", Args("GAS"), PadRight("Nafta super", 50)},
      {"fuel with its extra", fuel, PadRight("Nafta super Patente AB123CD", 50)},
      {"group", Args("02"), PadRight("Bebidas", 50)},
      {"invoice line", Args("0001"), PadRight("Yerba mate 1 kg", 50)},
      {"invoice line, full key", Args("FA000001D001"), PadRight("Pago contado", 50)},
      {"invoice line without prefix", line_no_prefix, std::string(50, ' ')},
      {"article", Args("ART0001"), PadRight("Yerba mate 1 kg", 50)},
      {"short name", short_name, PadRight("Yerba 1kg", 50)},
      {"no short name", no_short_name, PadRight("Azucar 1 kg", 50)},
      {"medicine", medicine, PadRight("Ibuprofeno 400 mg x 20", 50)},
      {"unknown article", Args("ZZZ9999"), std::string(50, ' ')},
      {"unknown supply",
       [&] {
         LineDescriptionArgs a = Args("INS9");
         a.supply = true;
         return a;
       }(),
       std::string(50, ' ')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(NomArt(run_, c.args), c.expected);
  }
}

// The caller's line area sits on record 2, its article area on record 5, and the line area is
// selected. After each kind of lookup, both positions and the selection must be unchanged.
TEST_F(LineDescriptionTest, CallersAreasKeepTheirPlaceAndSelection) {
  xbase::WorkArea* lines = run_.areas().Find("RENGLOFA");
  xbase::WorkArea* articles = run_.areas().Find("ARTICULO");
  ASSERT_NE(lines, nullptr);
  ASSERT_NE(articles, nullptr);
  lines->GoTo(2);
  articles->GoTo(5);
  run_.areas().Select(lines->number());
  for (const char* code : {"DESC001", "ART0001", "0001", "ECU1"}) {
    LineDescriptionArgs args = Args(code);
    if (std::string(code) == "ECU1") args.equivalent = {1, 1, 0, 0};
    NomArt(run_, args);
    EXPECT_EQ(lines->RecNo(), 2u) << code;
    EXPECT_EQ(articles->RecNo(), 5u) << code;
    EXPECT_EQ(run_.areas().current_number(), lines->number()) << code;
  }
}

// With every area closed, lookups find nothing. Discounts and bonuses still give their fixed
// texts, with no legend.
TEST_F(LineDescriptionTest, WithoutTheCallersTablesNothingIsFound) {
  run_.areas().CloseAll();
  EXPECT_EQ(NomArt(run_, Args("ART0001")), std::string(50, ' '));
  EXPECT_EQ(NomArt(run_, Args("DESC001")), PadRight("Bonif  $ ", 50));
  LineDescriptionArgs bonus = Args("BON1");
  EXPECT_EQ(NomArt(run_, bonus), "Bonif. Autom\xA0tica" + std::string(18, ' '));
}

}  // namespace
}  // namespace morvento::business
