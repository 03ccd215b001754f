// Descriptions looked up in business tables: payment types, credited invoices, retention
// concepts; the current area's fields; the folder of the server programs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "business/credit_notes.h"
#include "business/payment_types.h"
#include "business/retention_concepts.h"
#include "business/server_programs.h"
#include "business/valid_field.h"
#include "business_tables.h"
#include "tables/name_file.h"
#include "xbase/core/text.h"

namespace morvento::business {
namespace {

// Uses only the installation set up by BusinessTest. Each test writes its own tables.
class LookupsTest : public BusinessTest {};

// TipoPlata2 always gives 23 places, except the "L" case, which appends a currency name. The
// 35-character currency name below is cut to 23.
TEST_F(LookupsTest, PaymentTypeDescriptions) {
  Write({"Caja/Monedas.dbf",
         {{"MCOD", 'C', 5}, {"MDES", 'C', 30}},
         {{"MonCod", "MCOD"}},
         {{"00002", "Dolar estadounidense billete grande"}, {"00003", "Euro"}}});
  Write({"Bancos/Bancos.dbf",
         {{"BCOD", 'C', 3}, {"BDES", 'C', 30}},
         {{"BanCod", "BCOD"}},
         {{"007", "Banco Galicia"}}});
  struct Case {
    const char* code;
    const char* currency;
    const char* bank;
    const char* description;
    std::string expected;
  };
  // An unknown, empty or lower-case code gives 23 blanks. For "R", a given description replaces
  // the fixed text, cut to 23.
  const std::string blank23(23, ' ');
  // Without the currency and bank tables open, only the fixed texts.
  const Case closed[] = {
      {"P", "     ", "", "", "Efectivo Pesos   ( $ ) "},
      {"D", "00003", "", "", "Efectivo Dolares (U$S) "},
      {"C", "", "", "", "Cheque                 "},
      {"T", "", "", "",
       "Tarjeta D\xE9"
       "bito/Cr\xE9"
       "dito "},
      {"L", "00003", "", "", "DEV.                   "},
      {"A", "", "007", "", "Transf. Bancaria       "},
      {"Z", "", "", "", "Otro Concepto          "},
      {"E", "", "", "", "Senias Recibidas       "},
      {"R", "", "", "", "Cobertura Obra Social  "},
      {"R", "", "", "OSDE plan 310 titular y familia", "OSDE plan 310 titular y"},
      {"R", "", "", "IOMA", "IOMA                   "},
      {"U", "", "", "", "PlusPagos              "},
      {"M", "", "", "", "Mercado Pago           "},
      {"X", "", "", "", blank23},
      {"", "", "", "", blank23},
      {"p", "", "", "", blank23},
  };
  for (const Case& c : closed) {
    SCOPED_TRACE(std::string(c.code) + "/" + c.description);
    const std::string text = TipoPlata2(run_, c.code, c.currency, c.bank, c.description);
    EXPECT_EQ(text, c.expected);
    EXPECT_EQ(text.size(), 23u);
  }
  // With the currency and bank tables open, "D" and "A" take the name of a found code, and "L"
  // appends the currency name after its 23-place "DEV." text. An unknown or blank code keeps the
  // fixed text.
  tables::NameFile(run_, "Caja\\Monedas");
  tables::NameFile(run_, "Bancos\\Bancos");
  const Case open[] = {
      {"D", "00003", "", "", "Euro                   "},
      {"D", "00002", "", "", "Dolar estadounidense bi"},
      {"D", "00009", "", "", "Efectivo Dolares (U$S) "},
      {"L", "00003", "", "", "DEV.                   Euro                   "},
      {"L", "00009", "", "", "DEV.                   "},
      {"A", "", "007", "", "Banco Galicia          "},
      {"A", "", "   ", "", "Transf. Bancaria       "},
      {"A", "", "999", "", "Transf. Bancaria       "},
  };
  for (const Case& c : open) {
    SCOPED_TRACE(std::string(c.code) + "/" + c.currency + "/" + c.bank);
    EXPECT_EQ(TipoPlata2(run_, c.code, c.currency, c.bank, c.description), c.expected);
  }
}

// Each found invoice adds the last eight places of its FNUM and a comma, in CrediFac record order.
// FA000009 has no invoice and is skipped, and only an exact note code matches.
TEST_F(LookupsTest, CreditedInvoiceNumbers) {
  Write({"Ventas/CrediFac.dbf",
         {{"CNC", 'C', 8}, {"CFAC", 'C', 8}},
         {{"Crpornc", "CNC"}},
         {{"NC000002", "FA000003"},
          {"NC000001", "FA000001"},
          {"NC000001", "FA000009"},  // an invoice that no longer exists
          {"NC000001", "FA000002"}}});
  Write(
      {"Ventas/Facturas.dbf",
       {{"FCOD", 'C', 8}, {"FNUM", 'C', 12}},
       {{"FacCod", "FCOD"}},
       {{"FA000001", "000100001234"}, {"FA000002", "000100001240"}, {"FA000003", "000300000007"}}});
  EXPECT_EQ(NumNcRc(run_, "NC000001"), "00001234,00001240,");
  EXPECT_EQ(NumNcRc(run_, "NC000002"), "00000007,");
  EXPECT_EQ(NumNcRc(run_, "NC000003"), "");
  EXPECT_EQ(NumNcRc(run_, "NC00000"), "");  // a partial code credits nothing
  EXPECT_EQ(NumNcRc(run_, ""), "");
  // The tables NumNcRc opened for itself are closed again.
  EXPECT_FALSE(run_.areas().IsOpen("CREDIFAC"));
  EXPECT_FALSE(run_.areas().IsOpen("FACTURAS"));
  // The caller's invoices stay on their record.
  tables::NameFile(run_, "Ventas\\Facturas");
  xbase::WorkArea* invoices = run_.areas().Find("FACTURAS");
  invoices->OrdSetFocus("FacCod");
  invoices->GoTo(3);
  EXPECT_EQ(NumNcRc(run_, "NC000001"), "00001234,00001240,");
  EXPECT_EQ(invoices->RecNo(), 3u);
  EXPECT_TRUE(run_.areas().IsOpen("FACTURAS"));
}

TEST_F(LookupsTest, RetentionConceptNames) {
  // The installation's tag is named differently from the catalogue's: found by a scan.
  Write({"Compras/RotuCom.dbf",
         {{"RCOD", 'C', 8}, {"RDES", 'C', 30}},
         {{"RotCod", "RCOD"}},
         {{"RETGAN",
           "Retenci\xF3n Ganancias 4ta categor\xED"
           "a"},
          {"RETIB", "IIBB"}}});
  // The result is "Ot.Ret. " followed by the concept name in 15 places, 23 in all. Trailing blanks
  // in the code still match, a shorter code does not, and a missing table leaves only blanks.
  EXPECT_EQ(DaNomRotuCom(run_, "RETGAN"), "Ot.Ret. Retenci\xF3n Ganan");
  EXPECT_EQ(DaNomRotuCom(run_, "RETIB   "), "Ot.Ret. IIBB           ");
  EXPECT_EQ(DaNomRotuCom(run_, "RET"), "Ot.Ret.                ");
  EXPECT_EQ(DaNomRotuCom(run_, ""), "Ot.Ret.                ");
  std::filesystem::remove(dir_.File("datos/Compras/RotuCom.dbf"));
  std::filesystem::remove(dir_.File("datos/Compras/RotuCom.cdx"));
  EXPECT_EQ(DaNomRotuCom(run_, "RETGAN"), "Ot.Ret.                ");
}

// ValidField checks the current area's field names, ignoring case and surrounding blanks. A
// shorter or longer spelling fails, and selecting area 0 leaves no fields to match.
TEST_F(LookupsTest, FieldsOfTheCurrentArea) {
  EXPECT_FALSE(ValidField(run_, "SCOD"));  // no area open
  WriteBranches();
  tables::NameFile(run_, "Principa\\Sucursal");
  EXPECT_TRUE(ValidField(run_, "SCOD"));
  EXPECT_TRUE(ValidField(run_, " semp "));
  EXPECT_FALSE(ValidField(run_, "SCO"));
  EXPECT_FALSE(ValidField(run_, "SCODX"));
  run_.areas().Select(0);
  EXPECT_FALSE(ValidField(run_, "SCOD"));
}

// Borvel.Ini is read from the installation folder. The server EXEs folder is returned only when
// [Instalacion] has Tipo_PC=1 and [Server] has an EXEs entry. A missing file, Tipo_PC=0 or no
// [Instalacion] section gives an empty text.
TEST_F(LookupsTest, ServerProgramsFolder) {
  const auto write = [&](const std::string& text) {
    std::ofstream(dir_.File("Borvel.Ini"), std::ios::binary) << text;
  };
  EXPECT_EQ(GetRutaExe(run_), "");  // no settings file
  write("[Instalacion]\r\nTipo_PC=1\r\n[Server]\r\nEXEs=F:\\Borvel\\Exe\r\n");
  EXPECT_EQ(GetRutaExe(run_), "F:\\Borvel\\Exe");
  write("[instalacion]\r\ntipo_pc = 1 \r\n");
  EXPECT_EQ(GetRutaExe(run_), "");
  write("[Instalacion]\r\nTipo_PC=0\r\n[Server]\r\nEXEs=F:\\Borvel\\Exe\r\n");
  EXPECT_EQ(GetRutaExe(run_), "");
  write("[Server]\r\nEXEs=F:\\Borvel\\Exe\r\n");
  EXPECT_EQ(GetRutaExe(run_), "");
}

}  // namespace
}  // namespace morvento::business
