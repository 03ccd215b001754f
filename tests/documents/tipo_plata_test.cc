// The descriptions of the values a receipt lists, over small tables of currencies, banks,
// retention concepts and line concepts.
#include "documents/receipt/tipo_plata.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/temp_dir.h"
#include "platform/clock.h"
#include "platform/command.h"
#include "platform/file_system.h"
#include "tables/clave_cfg.h"
#include "tables/run_context.h"
#include "xbase/area/work_areas.h"
#include "xbase/core/text.h"
#include "xbase/dbf/dbf_table.h"

namespace morvento::documents::receipt {
namespace {

using xbase::operator""_cp1252;
using xbase::Value;

class TipoPlataTest : public ::testing::Test {
 protected:
  // All tables are created under "datos" before the run opens any. Currencies and banks stay open
  // in the run's work areas, ordered by their first index. Each test opens the concept tables it
  // needs.
  TipoPlataTest() {
    std::filesystem::create_directories(dir_.File("datos"));
    run_.userpath = tables::UserPathFrom(dir_.File("datos"));
    run_.ApplyProcessSettings();
    Write("Caja/Monedas.dbf", {{"MCOD", 'C', 5}, {"MDES", 'C', 30}}, {"MonCod", "MCOD"},
          {{"PES", "Peso Argentino"}, {"DOL", "Dólar Estadounidense"_cp1252}});
    Write("Bancos/Bancos.dbf", {{"BCOD", 'C', 3}, {"BDES", 'C', 30}}, {"BanCod", "BCOD"},
          {{"011", "Banco del Plata"}, {"191", "Banco Cooperativo del Litoral"}});
    Write("Compras/RotuCom.dbf", {{"RCOD", 'C', 8}, {"RDES", 'C', 30}}, {"RotuCod", "RCOD"},
          {{"RETGAN", "Retención Ganancias"_cp1252}});
    Write("Caja/DetaOtro.dbf", {{"DCOD", 'C', 8}, {"DREN", 'N', 3}, {"DCOM", 'C', 40}},
          {"Detaotr1", "DCOD+STR(DREN,3)"},
          {{"00RDEMO1", 2.0, "Alquiler de deposito marzo"}, {"00RDEMO1", 3.0, "Flete"}});
    Write("GTemp/DeOtroTe.dbf", {{"DREN", 'N', 3}, {"DCOM", 'C', 40}}, {},
          {{1.0, "Seguro de carga"}, {4.0, "Reintegro de gastos bancarios"}});
    Use("Caja/Monedas.dbf", "MONEDAS");
    Use("Bancos/Bancos.dbf", "BANCOS");
  }

  // Creates the table, appends one record per row with values in field order, and builds an index
  // from the tag's name and key expression. An empty tag name leaves the table unindexed. The
  // closing releases the exclusive use so the run can open the file.
  void Write(const std::string& file, const std::vector<xbase::FieldDefinition>& fields,
             const std::pair<std::string, std::string>& tag,
             const std::vector<std::vector<Value>>& rows) {
    const std::string path = dir_.File("datos/" + file);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    xbase::TableContext context{fs_, clock_};
    xbase::DbfTable::Create(context, path, fields);
    xbase::WorkAreas areas(context);
    xbase::WorkArea* area = areas.Use(path, "WRITER", xbase::ShareMode::kExclusive);
    ASSERT_NE(area, nullptr);
    for (const auto& row : rows) {
      ASSERT_TRUE(area->AppendBlank());
      for (std::size_t i = 0; i < row.size(); ++i) area->FieldPut(i, row[i]);
    }
    if (!tag.first.empty()) area->IndexOn({tag.first, tag.second, "", false, false});
    areas.CloseAll();
  }

  void Use(const std::string& file, const std::string& alias) {
    // Opens the file in the run's areas, then its production index with focus on order 1, so keyed
    // lookups go through that order.
    ASSERT_NE(run_.areas().Use(dir_.File("datos/" + file), alias), nullptr);
    run_.areas().Current().OpenProductionIndex();
    run_.areas().Current().OrdSetFocus(1);
  }

  testing::TempDir dir_;
  platform::PosixFileSystem fs_;
  // A fixed clock, so nothing the tables record depends on when the test runs.
  platform::FixedClock clock_{{2026, 3, 30, 10, 0, 0}};
  platform::ShellCommandRunner commands_;
  tables::RunContext run_{tables::RunServices{fs_, clock_, commands_}, dir_.path()};
};

TEST_F(TipoPlataTest, EveryLetterHasItsDescription) {
  struct Case {
    const char* letter;
    const char* currency;
    const char* bank;
    const char* retention;
    std::string expected;
  };
  // 23 blanks, the default description length.
  const std::string blanks(23, ' ');
  // Descriptions are padded or cut to the requested length, and table names are cut the same way.
  // A currency or bank that is not in its table falls back to the fixed text, except for "L",
  // which then keeps only "DEV. ".
  const Case cases[] = {
      {"P", "     ", "", "        ", "Efectivo Pesos   ( $ ) "},
      {"D", "DOL  ", "", "        ", std::string("Dólar Estadounidense   "_cp1252)},
      {"D", "YEN  ", "", "        ", "Efectivo Dolares (U$S) "},
      {"C", "     ", "011", "        ", "Cheque        "},
      {"I", "     ", "", "        ", "Retencion de IVA       "},
      {"B", "     ", "", "        ", "Retencion IIBB         "},
      {"G", "     ", "", "        ", "Retencion de Ganan.    "},
      {"O", "     ", "", "        ", "Otras Retenciones      "},
      {"O", "     ", "", "RETGAN  ", std::string("Ot.Ret. Retención Ganan"_cp1252)},
      {"S", "     ", "", "        ", "Retencion SUSS         "},
      {"Z", "     ", "", "        ", "Otros Conceptos        "},
      {"T", "     ", "", "        ", "Tarjeta de Credito     "},
      {"V", "     ", "", "        ", "DEVOLUCION EFECTIVO    "},
      {"L", "DOL  ", "", "        ", std::string("DEV. Dólar Estadouniden"_cp1252)},
      {"L", "YEN  ", "", "        ", "DEV. "},
      {"A", "     ", "", "        ", "Transf. Bancaria       "},
      {"A", "     ", "191", "        ", "Banco Cooperativo del L"},
      {"A", "     ", "999", "        ", "Transf. Bancaria       "},
      {"X", "     ", "", "        ", blanks},
      {"", "     ", "", "        ", blanks},
  };
  for (const Case& c : cases) {
    // Labels a failure with the case's inputs, since all cases share one test.
    SCOPED_TRACE(std::string(c.letter) + " " + c.currency + " " + c.bank + " " + c.retention);
    ValueKindDetails details;
    details.currency = c.currency;
    details.bank = c.bank;
    details.retention = c.retention;
    EXPECT_EQ(TipoPlata(run_, c.letter, details), c.expected);
  }
}

// A length of 23 matches the default description width.
ValueKindDetails Line(int line, std::string_view receipt_code = {}, std::size_t length = 23) {
  ValueKindDetails details;
  details.line = line;
  details.receipt_code = receipt_code;
  details.length = length;
  return details;
}

TEST_F(TipoPlataTest, LineConceptsComeFromTheWorkTableOrTheReceiptsConcepts) {
  // No concept table open and no receipt code: the fixed text.
  EXPECT_EQ(TipoPlata(run_, "Z", Line(1)), "Otros Conceptos        ");
  Use("GTemp/DeOtroTe.dbf", "DeOtroTe");
  EXPECT_EQ(TipoPlata(run_, "Z", Line(4)), "Reintegro de gastos ban");
  // The line number given last stays the run's current line.
  EXPECT_EQ(TipoPlata(run_, "Z", {}), "Reintegro de gastos ban");
  EXPECT_EQ(TipoPlata(run_, "Z", Line(2)), "Otros Conceptos        ");
  // With a receipt code, the concept is looked up by code and line number in the receipts'
  // concepts and cut to length 10.
  EXPECT_EQ(TipoPlata(run_, "Z", Line(2, "00RDEMO1", 10)), "Alquiler d");
  ValueKindDetails transfer = Line(3, "00RDEMO1");
  transfer.bank = "011";
  EXPECT_EQ(TipoPlata(run_, "A", transfer), "Banco del Flete        ");
}

TEST_F(TipoPlataTest, TheCurrentWorkAreaIsCurrentAgain) {
  // The lookups select other tables along the way, so the area current before the calls must be
  // current again after them.
  run_.areas().Select("BANCOS");
  const int bancos = run_.areas().current_number();
  ValueKindDetails dollars;
  dollars.currency = "DOL  ";
  TipoPlata(run_, "D", dollars);
  TipoPlata(run_, "Z", Line(2, "00RDEMO1"));
  EXPECT_EQ(run_.areas().current_number(), bancos);
}

}  // namespace
}  // namespace morvento::documents::receipt
