// Writes the demo installation into a temporary folder and reads it back through the table
// engine: configuration, every table's structure and records, every tag's order, the business
// rules the data must keep, and that a second run writes the same bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <regex>
#include <set>

#include "common/temp_dir.h"
#include "demo_data.h"
#include "demo_random.h"
#include "demo_schema.h"
#include "demo_statement.h"
#include "demo_writer.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "sql/catalogue.h"
#include "xbase/area/area_index.h"
#include "xbase/area/work_areas.h"
#include "xbase/cdx/cdx_index.h"
#include "xbase/cdx/cdx_verifier.h"
#include "xbase/core/text.h"
#include "xbase/dbf/dbf_table.h"

namespace morvento::demo {
namespace {

using xbase::DbfTable;
using xbase::Value;

// Both installations in this file are written with this same fixed clock, so no time read from the
// clock can differ between them.
const platform::FixedClock kClock(platform::CivilTime{2026, 3, 31, 18, 0, 0});

// The rows are generated for the data folder under `folder` and written together with the
// installation's configuration.
void WriteDemo(platform::FileSystem& fs, const std::string& folder) {
  WriteInstallation(DemoTarget{folder, fs, kClock}, GenerateDemoRows(DataFolder(folder)));
}

// The installation is written once per suite and every test reads the same folder; no test writes
// to it.
class DemoInstallationTest : public ::testing::Test {
 protected:
  // dir_ is created on the heap so that its folder is removed in TearDownTestSuite and not at
  // program exit.
  static void SetUpTestSuite() {
    dir_ = new testing::TempDir();
    WriteDemo(fs_, Folder());
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  // Valid only between SetUpTestSuite and TearDownTestSuite, while dir_ is set.
  static std::string Folder() { return dir_->path() + "/inst"; }

  // EXPECT is used because ASSERT cannot return from a function that answers a value; callers
  // ASSERT on the result themselves.
  static std::unique_ptr<DbfTable> OpenTable(const std::string& path) {
    auto table = DbfTable::Open({fs_, kClock}, path, xbase::ShareMode::kShared, true);
    EXPECT_NE(table, nullptr) << path;
    return table;
  }
  static std::unique_ptr<DbfTable> Open(std::string_view logical_name) {
    const DemoTable* t = FindDemoTable(logical_name);
    EXPECT_NE(t, nullptr) << logical_name;
    return OpenTable(TablePath(Folder(), *t));
  }
  // Every record as field name -> value.
  static std::vector<std::map<std::string, Value>> Records(DbfTable& table) {
    std::vector<std::map<std::string, Value>> out;
    std::vector<std::uint8_t> buffer(table.record_length());
    for (std::uint32_t r = 1; r <= table.record_count(); ++r) {
      table.ReadRecord(r, buffer);
      auto& record = out.emplace_back();
      for (std::size_t f = 0; f < table.fields().size(); ++f) {
        record[table.fields()[f].name] = table.GetValue(buffer, f);
      }
    }
    return out;
  }
  // Opens the CDX read-only and not shared; callers take a kRead lock before looking up a tag.
  static std::unique_ptr<xbase::CdxIndex> OpenIndex(const DemoTable& t) {
    return xbase::CdxIndex::Open(
        fs_.Open(TableFilePath(Folder(), t, "CDX"), platform::OpenMode::kReadOnly),
        {.shared = false});
  }

  static inline platform::PosixFileSystem fs_;
  static inline testing::TempDir* dir_ = nullptr;
};

// CLAVE.CFG must hold exactly one record; MAINPATH is padded to its field length, hence the RTrim.
TEST_F(DemoInstallationTest, ConfigurationNamesTheDataFolderBranchAndPointOfSale) {
  auto table = OpenTable(Folder() + "/CLAVE.CFG");
  ASSERT_NE(table, nullptr);
  const auto records = Records(*table);
  ASSERT_EQ(records.size(), 1u);
  const auto& r = records.front();
  EXPECT_EQ(xbase::RTrim(r.at("MAINPATH").text()), Folder() + "/datos");
  EXPECT_EQ(r.at("SUCURSAL").text(), "00");
  EXPECT_EQ(r.at("PTOVTA").text(), "0001");
  EXPECT_TRUE(r.at("NETUSE").IsEmpty());
  EXPECT_EQ(r.at("CNAMETEM").text(), std::string(8, ' '));
}

// Each table's structure must match its schema field by field. A table the generator gives no rows
// must be empty, and the structural-index flag must be set exactly when the schema lists tags.
TEST_F(DemoInstallationTest, EveryTableHasItsFieldsAndRecords) {
  const DemoRows rows = GenerateDemoRows(DataFolder(Folder()));
  for (const DemoTable& t : DemoSchema()) {
    SCOPED_TRACE(t.logical_name());
    auto table = OpenTable(TablePath(Folder(), t));
    ASSERT_NE(table, nullptr);
    const auto structure = table->Structure();
    ASSERT_EQ(structure.size(), t.fields.size());
    for (std::size_t i = 0; i < structure.size(); ++i) {
      EXPECT_EQ(structure[i].name, t.fields[i].name);
      EXPECT_EQ(structure[i].type, t.fields[i].type);
      EXPECT_EQ(structure[i].length, t.fields[i].length);
      EXPECT_EQ(structure[i].decimals, t.fields[i].decimals);
    }
    const std::vector<Row>* expected = rows.Find(t.logical_name());
    // rows.Find answers null for a table without generated rows, which then expects 0 records.
    EXPECT_EQ(table->record_count(), expected != nullptr ? expected->size() : 0u);
    EXPECT_EQ(table->has_memo_file(), t.has_memo());
    EXPECT_EQ((table->header().flags & xbase::kDbfFlagStructuralIndex) != 0, !t.tags.empty());
  }
}

TEST_F(DemoInstallationTest, BigTablesHoldThousandsOfRecords) {
  EXPECT_GT(Open("Ventas\\Facturas")->record_count(), 3000u);
  EXPECT_GT(Open("Ventas\\RenFac")->record_count(), 8000u);
  // The generated masters, and the fixed customers of the dashboard queries, the web orders,
  // the account statement and the demo receipts (a two-line name).
  EXPECT_EQ(Open("Ventas\\Clientes")->record_count(),
            static_cast<std::uint32_t>(kDemoCustomers + 5 + kStatementCustomers));
  EXPECT_EQ(Open("Stock\\Articulo")->record_count(), 601u);
}

TEST_F(DemoInstallationTest, EveryTagHoldsEachRecordWithItsKeyInOrder) {
  for (const DemoTable& t : DemoSchema()) {
    if (t.tags.empty()) continue;
    // The table opens with its production index, as the program opens it.
    xbase::WorkAreas areas({fs_, kClock});
    xbase::WorkArea* area = areas.Use(TablePath(Folder(), t), "T", xbase::ShareMode::kShared);
    ASSERT_NE(area, nullptr);
    ASSERT_EQ(area->indexes().size(), 1u) << t.logical_name();
    xbase::AreaIndex& index = *area->indexes()[0];
    ASSERT_EQ(index.index().tags().size(), t.tags.size()) << t.logical_name();
    for (const DemoTag& tag : t.tags) {
      SCOPED_TRACE(t.logical_name() + " " + tag.name);
      xbase::CdxTag* cdx = index.index().FindTag(tag.name);
      ASSERT_NE(cdx, nullptr);
      EXPECT_EQ(cdx->header().key_expression(), tag.key_expression);
      // Keys recomputed from every record: none missing, extra, wrong or out of order.
      EXPECT_TRUE(index.Verify(tag.name).empty());
      ASSERT_TRUE(area->OrdSetFocus(tag.name));
      std::uint32_t walked = 0;
      // Walking the focused tag from GoTop to Eof must visit as many records as the table holds.
      for (area->GoTop(); !area->Eof(); area->Skip(1)) ++walked;
      EXPECT_EQ(walked, area->RecCount());
    }
  }
}

// Independent of the key encoder: the records reached through a tag carry ascending fields.
TEST_F(DemoInstallationTest, TagsWalkRecordsInFieldOrder) {
  // Each case names a tag and the field that its walk must keep in ascending order.
  struct Case {
    const char* table;
    const char* tag;
    const char* field;
  };
  const Case cases[] = {{"Ventas\\Clientes", "CliCod", "CCOD"},
                        {"Stock\\Articulo", "ArtCod", "ACOD"},
                        {"Ventas\\Facturas", "FacFec", "FFECHA"},
                        {"Ventas\\Facturas", "FactuP", "FPARTE"},
                        {"Personal\\Empleado", "EmpNom", "PNOM"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    const DemoTable* t = FindDemoTable(c.table);
    auto table = OpenTable(TablePath(Folder(), *t));
    const auto records = Records(*table);
    auto index = OpenIndex(*t);
    auto access = index->Lock(xbase::CdxLockKind::kRead);
    xbase::CdxTag* tag = index->FindTag(c.tag);
    ASSERT_NE(tag, nullptr);
    // previous starts as nil, so the first entry of a tag is not compared.
    Value previous;
    std::set<std::uint32_t> seen;
    for (auto at = tag->tree().First(); at.valid(); at = tag->tree().Next(at)) {
      const std::uint32_t record = tag->tree().At(at).record;
      // Record numbers are 1-based; the ASSERT keeps records[record - 1] in range.
      ASSERT_TRUE(record >= 1 && record <= records.size());
      const Value& value = records[record - 1].at(c.field);
      if (!previous.is_nil()) {
        // CompareValues at most 0 means the previous entry's field does not sort after this one's.
        EXPECT_LE(xbase::CompareValues(previous, value), 0);
      }
      previous = value;
      seen.insert(record);
    }
    // Every record number must appear at least once in the tag.
    EXPECT_EQ(seen.size(), records.size());
  }
}

// Tags the processor selects by name; a table missing one would fail at its first request.
TEST_F(DemoInstallationTest, TagsTheProcessorSelectsExist) {
  const std::pair<const char*, const char*> named[] = {
      {"Ventas\\Clientes", "CliCod"},     {"Stock\\Articulo", "ArtCod"},
      {"Ventas\\Facturas", "FacFec"},     {"Ventas\\Facturas", "FactuP"},
      {"Ventas\\Facturas", "FacCli"},     {"Ventas\\Facturas", "FacCod"},
      {"Ventas\\RenFac", "Solofac"},      {"Ventas\\RenFac", "RengloF"},
      {"Principa\\Sucursal", "SucuCod"},  {"Stock\\Rubros", "RubCod"},
      {"Ventas\\CrediFac", "Crpornc"},    {"Personal\\Empleado", "EmpNom"},
      {"Personal\\SaldoPV", "SalEmp"},    {"Ventas\\RegiPaPe", "RegPaFe"},
      {"Ventas\\RegiPaPe", "Parte"},      {"Ventas\\Senia", "SenFec"},
      {"Ventas\\Senia", "Parte"},         {"Caja\\RegInter", "ParSuc"},
      {"Ventas\\Cuotas", "CuoFal"},       {"Ventas\\Exedo", "Webid"},
      {"Cobranza\\Recibo", "Recicod"},    {"Cobranza\\ReciDeta", "Recdecod"},
      {"Cobranza\\ObseReci", "Obsereci"}, {"Ventas\\FECaeFac", "CodFac"},
      {"Ventas\\FEXml", "UniCodi"},       {"Ventas\\LeyeFac", "LeyeFac"},
      {"Ventas\\IvaVen", "IvaVFac"},      {"Ventas\\DirecCli", "Dircli"},
      {"Ventas\\FicPenPe", "Facren"},     {"Ventas\\RenPed", "Renped2"},
      {"Ventas\\RenPed", "RenPed1"},      {"Ventas\\HisFacRe", "Hisfacff"},
      {"Ventas\\Remitos", "RemCod"},      {"Ventas\\HisRemi", "Hiscod"},
      {"Principa\\Localida", "LocaCod"},  {"Principa\\Provinci", "PciaCod"},
      {"Caja\\Monedas", "MonCod"},        {"Ventas\\Vendedor", "VenCod"},
      {"Caja\\Tarjetas", "TarCod"},       {"Bancos\\Bancos", "BanCod"},
      {"Caja\\DetaOtro", "Detaotr1"},     {"Stock\\Atributo", "AtriCod"},
      {"Stock\\ArtiEcu", "ArtiEcu"},      {"Stock\\Insumos", "InsuCod"}};
  for (const auto& [logical, tag] : named) {
    const DemoTable* t = FindDemoTable(logical);
    ASSERT_NE(t, nullptr) << logical;
    auto index = OpenIndex(*t);
    // The lock is taken before FindTag, as in the other index lookups.
    auto access = index->Lock(xbase::CdxLockKind::kRead);
    EXPECT_NE(index->FindTag(tag), nullptr) << logical << " " << tag;
  }
}

TEST_F(DemoInstallationTest, NoTableIsOneTheCatalogueKeepsInMySql) {
  // The catalogue must not route any demo table to kSql.
  const sql::Catalogue catalogue;
  for (const DemoTable& t : DemoSchema()) {
    EXPECT_NE(catalogue.Route(t.logical_name()), sql::TableKind::kSql) << t.logical_name();
  }
}

TEST_F(DemoInstallationTest, CustomersCarryValidCuitsAndWindows1252Names) {
  auto table = Open("Ventas\\Clientes");
  int with_cuit = 0, accented = 0;
  for (const auto& r : Records(*table)) {
    // A CUIT is kept as "20-12345678-6": the check digit is taken over characters 0-1 and 3-10,
    // and the digit itself is at index 12.
    const std::string cuit = xbase::RTrim(r.at("CCUIT").text());
    const std::string name = r.at("CRASO").text();
    // 0xC3 is the lead byte of the two-byte UTF-8 form of many Latin letters, so no name may
    // contain it.
    EXPECT_EQ(name.find("\xC3"), std::string::npos) << "UTF-8 in " << name;
    // Counts names that hold any of the listed single-byte accented letters.
    if (name.find_first_of("\xE1\xE9\xED\xF3\xFA\xF1\xC1\xD1") != std::string::npos) ++accented;
    if (cuit.empty()) continue;
    ++with_cuit;
    ASSERT_EQ(cuit.size(), 13u);
    const std::string digits = cuit.substr(0, 2) + cuit.substr(3, 8);
    EXPECT_EQ(CuitCheckDigit(digits), cuit[12] - '0') << cuit;
  }
  EXPECT_GT(with_cuit, 200);
  EXPECT_GT(accented, 50);
}

// Every text of every table is Windows-1252: no two-byte UTF-8 sequence of a Latin letter
// (a lead byte 0xC2 or 0xC3 followed by a continuation byte) anywhere.
TEST_F(DemoInstallationTest, NoTableHoldsUtf8Text) {
  // Matches a lead byte 0xC2 or 0xC3 followed by a continuation byte in 0x80-0xBF.
  const std::regex utf8_latin("[\xC2\xC3][\x80-\xBF]");
  for (const DemoTable& t : DemoSchema()) {
    auto table = OpenTable(TablePath(Folder(), t));
    ASSERT_NE(table, nullptr);
    for (const auto& record : Records(*table)) {
      for (const auto& [field, value] : record) {
        // Only character values are searched; numbers, dates and logicals are skipped.
        if (!value.is_character()) continue;
        EXPECT_FALSE(std::regex_search(value.text(), utf8_latin))
            << t.logical_name() << " " << field << ": " << value.text();
      }
    }
  }
}

TEST_F(DemoInstallationTest, DocumentsCoverBranchesPointsOfSaleKindsAndLetters) {
  auto table = Open("Ventas\\Facturas");
  std::set<std::string> branches, points, kinds, letters, codes;
  for (const auto& r : Records(*table)) {
    // The first two characters of FCOD give the branch and the first four of FNUM the point of
    // sale.
    const std::string& code = r.at("FCOD").text();
    branches.insert(code.substr(0, 2));
    points.insert(r.at("FNUM").text().substr(0, 4));
    kinds.insert(r.at("FCOMPRO").text());
    letters.insert(r.at("FTIPO").text());
    // insert answers second false when the code was already seen, which would be a duplicate.
    EXPECT_TRUE(codes.insert(code).second) << "duplicate code " << code;
    // FPARTE is the invoice date as Dtos gives it followed by "0": 2026-03-31 gives "202603310".
    EXPECT_EQ(r.at("FPARTE").text(), xbase::Dtos(r.at("FFECHA").date()) + "0");
    // Dates are compared by julian day number; no invoice may come after kDemoLastDay.
    EXPECT_LE(r.at("FFECHA").date().julian(), kDemoLastDay.julian());
  }
  for (const char* b : {"00", "01"}) EXPECT_TRUE(branches.count(b)) << b;
  for (const char* p : {"0001", "0002", "0003", "5120"}) EXPECT_TRUE(points.count(p)) << p;
  for (const char* k : {"FA", "NC", "ND", "RE"}) EXPECT_TRUE(kinds.count(k)) << k;
  for (const char* l : {"A", "B"}) EXPECT_TRUE(letters.count(l)) << l;
  // One fixed code must be among the invoices.
  EXPECT_TRUE(codes.count("97   !tF"));
}

// An invoice's total is the sum of its lines: net plus VAT per unit for letter A, the
// VAT-inclusive price otherwise.
TEST_F(DemoInstallationTest, InvoiceTotalsMatchTheirLines) {
  // Line totals are summed per invoice code, and letter_of records only invoices of kind FA.
  std::map<std::string, double> line_sums;
  auto invoices = Open("Ventas\\Facturas");
  std::map<std::string, std::string> letter_of;
  for (const auto& r : Records(*invoices)) {
    if (r.at("FCOMPRO").text() == "FA") letter_of[r.at("FCOD").text()] = r.at("FTIPO").text();
  }
  auto lines = Open("Ventas\\RenFac");
  for (const auto& r : Records(*lines)) {
    const std::string& code = r.at("RFAC").text();
    // A code missing from letter_of reads as an empty letter, so its lines count RPRE alone. For a
    // letter A line with RPRE 100, RIVA 21 and RCAN 2, the sum grows by 242.
    const double unit =
        r.at("RPRE").number() + (letter_of[code] == "A" ? r.at("RIVA").number() : 0);
    line_sums[code] += unit * r.at("RCAN").number();
  }
  int checked = 0;
  for (const auto& r : Records(*invoices)) {
    if (r.at("FCOMPRO").text() != "FA") continue;
    // The tolerance of 0.011 leaves room for one cent of rounding.
    EXPECT_NEAR(r.at("FTOTAL").number(), line_sums[r.at("FCOD").text()], 0.011)
        << r.at("FNUM").text();
    ++checked;
  }
  EXPECT_GT(checked, 2000);
}

TEST_F(DemoInstallationTest, CreditInvoiceXmlCarriesTheTransferAccountWhereItIsRead) {
  auto table = Open("Ventas\\FEXml");
  const auto records = Records(*table);
  ASSERT_FALSE(records.empty());
  for (const auto& r : records) {
    const std::string& xml = r.at("FXMLSEND").text();
    // Every XML must hold this Id element. The 22 characters starting 47 bytes after its start
    // must all be digits, and the ASSERT_GE keeps that substr inside the text.
    const std::size_t tag = xml.find("<ar:Id>2101</ar:Id>");
    ASSERT_NE(tag, std::string::npos);
    ASSERT_GE(xml.size(), tag + 47 + 22);
    const std::string cbu = xml.substr(tag + 47, 22);
    EXPECT_EQ(cbu.find_first_not_of("0123456789"), std::string::npos) << cbu;
  }
}

TEST_F(DemoInstallationTest, TheSystemPasswordDecodesFromItsStoredDigits) {
  auto table = Open("Principa\\Parametr");
  const std::string digits = Records(*table).at(0).at("PNUDENE").text();
  std::string password;
  // Takes six three-digit groups from the first 18 digits; each group n gives the character n / 7
  // - 23, with integer division.
  for (std::size_t i = 0; i + 3 <= 18; i += 3) {
    password += static_cast<char>(std::stoi(digits.substr(i, 3)) / 7 - 23);
  }
  EXPECT_EQ(password, "DEMO24");
}

// Writes a second installation into another temporary folder with the same file system and clock.
// A file that exists in one must exist in the other, with the same bytes.
TEST_F(DemoInstallationTest, ASecondRunWritesTheSameBytes) {
  testing::TempDir other;
  WriteDemo(fs_, other.path() + "/inst");
  auto read_all = [](const std::string& path) {
    auto file = fs_.Open(path, platform::OpenMode::kReadOnly);
    // Reads the whole file by sizing the string to Size and reading from offset 0.
    std::string bytes(file->Size(), '\0');
    file->ReadAt(0, std::span(reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size()));
    return bytes;
  };
  for (const DemoTable& t : DemoSchema()) {
    for (const char* ext : {"DBF", "CDX", "FPT"}) {
      const std::string mine = TableFilePath(Folder(), t, ext);
      const std::string theirs = TableFilePath(other.path() + "/inst", t, ext);
      ASSERT_EQ(fs_.Exists(mine), fs_.Exists(theirs)) << mine;
      if (!fs_.Exists(mine)) continue;
      EXPECT_TRUE(read_all(mine) == read_all(theirs)) << t.logical_name() << " " << ext;
    }
  }
}

// Each CUIT below is the first two digits and the next eight, followed by the check digit that
// CuitCheckDigit answers.
TEST(DemoRandomTest, CuitCheckDigit) {
  EXPECT_EQ(CuitCheckDigit("2012345678"), 6);
  EXPECT_EQ(FormatCuit(20, "12345678"), "20-12345678-6");
  EXPECT_EQ(CuitCheckDigit("2000000000"), 1);   // 10 % 11 = 10: 11 - 10
  EXPECT_EQ(CuitCheckDigit("2000000001"), -1);  // remainder 1: no check digit
  EXPECT_EQ(FormatCuit(20, "00000001"), "");
}

}  // namespace
}  // namespace morvento::demo
