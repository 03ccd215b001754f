// The installation's settings, parameters, staff, orders and the smaller movement tables; the
// masters and the documents come from their own files.
#include "demo_data.h"

#include <cmath>
#include <cstdint>

#include "business/code_counter.h"
#include "demo_invoices.h"
#include "demo_masters.h"
#include "demo_orders.h"
#include "demo_queries.h"
#include "demo_random.h"
#include "demo_receipts.h"
#include "demo_schema.h"
#include "demo_statement.h"
#include "xbase/core/text.h"

namespace morvento::demo {
namespace {

using xbase::operator""_cp1252;
using xbase::Date;

// Every run starts from this seed, so every run writes the same installation.
constexpr std::uint64_t kDemoSeed = 0x4D6F7276656E746FULL;
// The online shop's identifier: the prefix of the codes of web documents.
constexpr std::string_view kOnlineId = "W01";
// The system password ("DEMO24"), stored as three digits per character: (code + 23) * 7.
constexpr std::string_view kStoredPassword = "637644700714511525";

// Builds the demo installation as rows appended to named tables, each filled with chained Set
// calls on field names. GenerateDemoRows drives the order: the settings first, then the masters,
// which fill a DemoMasters that later steps draw customers and articles from, then the documents
// and the smaller tables here. Every random step draws from the one DemoRandom seeded with
// kDemoSeed, so the output depends on both the seed and the order of calls. AddOrders hands its
// final counters to AddSalesParameters. Padded turns a number into zero-padded text, so Padded(7,
// 5) gives "00007".
std::string Padded(long number, int width) {
  return xbase::PadLeft(std::to_string(number), static_cast<std::size_t>(width), '0');
}

// Rounds to two decimals by scaling to hundredths and back, e.g. 3.14159 becomes 314.159, then
// 314, then 3.14.
double Round2(double value) { return std::round(value * 100) / 100; }

// The day's Dtos text with a "0" appended; the RPARTE, SPARTE, FPARTE and PPARTE fields of that
// day's rows all take this value.
std::string Parte(Date d) { return xbase::Dtos(d) + "0"; }

// Uses no random draws, so these rows stay the same whatever the seed.
void AddSettings(const std::string& data_folder, DemoRows& rows) {
  // data_folder is used only here, as the MAINPATH setting.
  rows.Append(kConfigurationFile)
      .Set("MAINPATH", data_folder)
      .Set("SUCURSAL", "00")
      .Set("PTOVTA", "0001")
      .Set("NETUSE", "")
      .Set("CNAMETEM", "");
  rows.Append("Principa\\Sucursal")
      .Set("SCOD", "00")
      .Set("SDES", "Casa Central")
      .Set("SEMP", "00000001")
      .Set("SIVA", "I")
      .Set("SNOFILEMP", false);
  rows.Append("Principa\\Sucursal")
      .Set("SCOD", "01")
      .Set("SDES", "Sucursal Córdoba"_cp1252)
      .Set("SEMP", "00000001")
      .Set("SIVA", "I")
      .Set("SNOFILEMP", false);
  rows.Append("Principa\\Parametr")
      .Set("PUNICODI", "   !#$")
      .Set("PIVA", "I")
      .Set("PDEP", "001")
      .Set("PNUDENE", kStoredPassword);
  rows.Append("Comunica\\ParamOnL").Set("PID", kOnlineId).Set("PDES", "Tienda en línea"_cp1252);
  rows.Append("Ventas\\ParamFac")
      .Set("PFILSUC", false)
      .Set("PFILPV", false)
      .Set("PII27", false)
      .Set("PMEMOPV", "Puntos de venta habilitados para la tienda: 0001, 0003.");
  rows.Append("Ventas\\ParamFa2").Set("PFILEMP", false);
  // Each branch gets a System.Cfg row and a FeDesign row that differ only in branch code, address
  // and copies.
  const std::pair<std::string_view, std::string_view> branches[] = {{"00", "Av. Colón 1450"_cp1252},
                                                                    {"01", "Bv. San Juan 820"}};
  for (const auto& [branch, address] : branches) {
    rows.Append("Principa\\System.Cfg")
        .Set("SSUC", branch)
        .Set("SPV", "0000")
        .Set("SEMPRE", "Distribuidora Del Valle")
        .Set("SRASO", "Distribuidora Del Valle S.A.")
        .Set("SDIR", address)
        .Set("SCUIT", "30-71234567-1")
        .Set("SLOC", "Córdoba"_cp1252)
        .Set("STEL", "0351 4221100")
        .Set("SCP", "5000")
        .Set("SMAIL", "ventas@delvalle-demo.com.ar")
        .Set("SINGBRU", "270-123456-7")
        .Set("SPROVINCI", "Córdoba"_cp1252);
    rows.Append("Ventas\\FeDesign")
        .Set("PSUC", branch)
        .Set("PFANTA", true)
        .Set("PFANTATEX1", "Distribuidora Del Valle")
        .Set("PFANTATEX2", "Mayorista de almacén y limpieza"_cp1252)
        .Set("PDIGIITEM", 2)
        .Set("PCOPIAS", branch == "00" ? 1 : 2)
        .Set("PINICIO", Date::FromCivil(2009, 3, 2))
        .Set("PLINEPDF", 26)
        .Set("PLEFTORIGH", "L")
        .Set("PLEY1", "Defensa de las y los consumidores: 0800-666-1518")
        .Set("PLEY2", "Gracias por elegirnos.");
  }
  rows.Append("Ventas\\AlicuIVA")
      .Set("AFECHA", Date::FromCivil(2004, 1, 1))
      .Set("AIN", 21.0)
      .Set("ANOIN", 10.5)
      .Set("AINSER", 27.0)
      .Set("AINSERNO", 27.0)
      .Set("APER1", 3.0)
      .Set("APER2", 1.5);
  rows.Append("Ventas\\AlicuDGR")
      .Set("AFECHA", Date::FromCivil(2019, 1, 1))
      .Set("AIN", 3.5)
      .Set("ANOIN", 5.0)
      .Set("ABASEMIN", 50000.0)
      .Set("AACUM", false);
  // A second AlicuDGR row with a later AFECHA, holding the rates and minimum base from mid-2024
  // on.
  rows.Append("Ventas\\AlicuDGR")
      .Set("AFECHA", Date::FromCivil(2024, 7, 1))
      .Set("AIN", 4.0)
      .Set("ANOIN", 6.0)
      .Set("ABASEMIN", 120000.0)
      .Set("AACUM", false);
}

// One employee and one balance row per name, 24 in all, coded 00001 to 00024 in list order.
void AddStaff(DemoRandom& random, DemoRows& rows) {
  static constexpr std::string_view kNames[] = {
      "Acosta, Daniela",          "Barrios, Néstor"_cp1252,
      "Cáceres, Lorena"_cp1252,   "Domínguez, Iván"_cp1252,
      "Escobar, Rocío"_cp1252,    "Funes, Sergio",
      "Godoy, Natalia",           "Herrera, Ángel"_cp1252,
      "Juárez, Soledad"_cp1252,   "Luna, Federico",
      "Maldonado, Inés"_cp1252,   "Núñez, Claudio"_cp1252,
      "Ojeda, Marcela",           "Paz, Facundo",
      "Quinteros, Analía"_cp1252, "Ríos, Gustavo"_cp1252,
      "Salinas, Carolina",        "Toledo, Hernán"_cp1252,
      "Urquiza, Belén"_cp1252,    "Vera, Leandro",
      "Zárate, Milagros"_cp1252,  "Arce, Pablo",
      "Bustos, Micaela",          "Correa, Ñancú"_cp1252};
  static constexpr std::string_view kPoints[] = {"0001", "0002", "0003", "5120"};
  int number = 0;
  for (std::string_view name : kNames) {
    const std::string code = Padded(++number, 5);
    // The point of sale cycles by number modulo 4: employee 1 gets "0002", 2 gets "0003", 3 gets
    // "5120" and 4 gets "0001".
    const std::string_view pv = kPoints[static_cast<std::size_t>(number) % std::size(kPoints)];
    rows.Append("Personal\\Empleado")
        .Set("PCOD", code)
        .Set("PNOM", name)
        .Set("PLEGAJO", Padded(100 + number, 6))
        .Set("PPV", pv)
        .Set("PINGRESO", Date::FromCivil(2010 + number % 14, 1 + number % 12, 1));
    // Only point "0003" belongs to branch "01"; the other points go to "00".
    const std::string branch = pv == "0003" ? "01" : "00";
    // Unit is drawn only when Chance fails, so the number of draws per employee varies, and so do
    // all later values. With Unit at 0.5 the balance is 75000.
    const double balance = random.Chance(0.3) ? 0.0 : Round2(-50000 + random.Unit() * 250000);
    rows.Append("Personal\\SaldoPV")
        .Set("SEMP", code)
        .Set("SSUC", branch)
        .Set("SPV", pv)
        .Set("SSALDO", balance);
  }
}

void AddCashMovements(DemoRandom& random, DemoRows& rows) {
  static constexpr std::string_view kKinds[] = {"PE", "OT", "CH", "TA"};
  static constexpr std::string_view kTexts[] = {"Pago a proveedor", "Gastos varios de caja",
                                                "Depósito de cheques"_cp1252,
                                                "Liquidación de tarjetas"_cp1252};
  // Walks every day from kDemoFirstDay to kDemoLastDay inclusive, comparing julian numbers.
  for (Date day = kDemoFirstDay; day.julian() <= kDemoLastDay.julian(); day = day.AddDays(1)) {
    // A skipped day uses up a single draw.
    if (!random.Chance(0.6)) continue;
    const bool second_branch = random.Chance(0.3);
    // One index selects both the kind and its text, so RDES always matches RTIPO.
    const std::size_t kind = static_cast<std::size_t>(random.Between(0, 3));
    rows.Append("Caja\\RegInter")
        .Set("RPARTE", Parte(day))
        .Set("RSUC", second_branch ? "01" : "00")
        .Set("RPV", second_branch ? "0003" : "0001")
        .Set("RTIPO", kKinds[kind])
        .Set("RFECHA", day)
        .Set("RMONTO", Round2(1000 + random.Unit() * 90000))
        .Set("RDES", kTexts[kind]);
  }
}

// Writes 180 deposits, each a Senia header and one RenSenia line joined by the same unique code.
void AddDeposits(DemoRandom& random, const DemoMasters& masters, DemoRows& rows) {
  std::string code = "   !  ";
  for (int i = 0; i < 180; ++i) {
    const Date day = kDemoFirstDay.AddDays(
        random.Between(0, static_cast<int>(kDemoLastDay.julian() - kDemoFirstDay.julian())));
    const bool second_branch = random.Chance(0.3);
    // The code is advanced with Incremi before its first use, so the starting text itself is never
    // stored.
    code = business::Incremi(code);
    // Putting the branch in front keeps codes of the two branches apart even though both share one
    // counter.
    const std::string unique = std::string(second_branch ? "01" : "00") + code;
    rows.Append("Ventas\\Senia")
        .Set("SUCOD", unique)
        .Set("SNUM", std::string(second_branch ? "0003" : "0001") + Padded(i + 1, 8))
        .Set("SSUC", second_branch ? "01" : "00")
        .Set("SFECHA", day)
        .Set("SPARTE", Parte(day))
        .Set("SSTATE", random.Chance(0.05) ? "N" : " ")
        .Set("SCLI", random.Pick(masters.customers).code);
    rows.Append("Ventas\\RenSenia")
        .Set("RSENIA", unique)
        .Set("RTIPO", random.Chance(0.5) ? "A" : "P")
        .Set("RTOTAL", Round2(2000 + random.Unit() * 60000));
  }
}

// Web orders of the last half year, with their lines and pending-order movements; answers
// the branch counters (order code, movement code) they leave behind.
std::pair<std::string, std::string> AddOrders(DemoRandom& random, const DemoMasters& masters,
                                              DemoRows& rows) {
  // Both counters persist across all 150 orders. order_code advances once per order, movement once
  // per line.
  std::string order_code = "     !", movement = "     !";
  for (int i = 0; i < 150; ++i) {
    const Date day = kDemoLastDay.AddDays(-random.Between(0, 180));
    const DemoCustomer& customer = random.Pick(masters.customers);
    order_code = business::Incremi(order_code);
    const std::string code = "00" + order_code;
    double total = 0;
    // Line codes restart with each order, so they are unique only within their order.
    std::string line_code = " ";
    const int lines = random.Between(1, 5);
    for (int n = 1; n <= lines; ++n) {
      const DemoArticle& article = random.Pick(masters.articles);
      const double quantity = random.Between(1, 12);
      line_code = business::Incremi(line_code);
      movement = business::Incremi(movement);
      // The total is kept unrounded and rounded only once, when it is stored in PTOTAL.
      total += article.gross_price * quantity;
      rows.Append("Ventas\\RenPed")
          .Set("RPED", code)
          .Set("RREN", n)
          .Set("RCOD", line_code)
          .Set("RPRO", article.code)
          .Set("RCAN", quantity)
          .Set("RHECHO", quantity)
          .Set("RPRE", article.gross_price)
          .Set("RNOGRA", 0.0)
          .Set("RREMI", "N")
          .Set("RRUB", article.group)
          .Set("RDEP", "001")
          .Set("RIVA", 0.0)
          .Set("RDEVO", false)
          .Set("RN1", i % 9 == 0 ? "REQ-" + Padded(i, 6) : "")
          .Set("RN2", "");
      // Each order line also gets a pending-order movement carrying the shared movement counter
      // behind branch "00".
      rows.Append("Ventas\\FicPenPe")
          .Set("FPED", code)
          .Set("FCODREN", line_code)
          .Set("FPRO", article.code)
          .Set("FCAN", quantity)
          .Set("FIE", "I")
          .Set("FCOMPRO", "")
          .Set("FPARTE", Parte(day))
          .Set("FCODMOV", "00" + movement)
          .Set("FFECHA", day)
          .Set("FHORA", "10:15:00")
          .Set("FIDOL", kOnlineId)
          .Set("FUSER", "01");
    }
    // The header is appended after its lines, with PNUM numbered 1 to 150 on point "0001".
    rows.Append("Ventas\\Pedidos")
        .Set("PCOD", code)
        .Set("PNUM", "0001" + Padded(i + 1, 8))
        .Set("PFECHA", day)
        .Set("PENTRE", day)
        .Set("PCLI", customer.code)
        .Set("PPARTE", Parte(day))
        .Set("PSUC", "00")
        .Set("PPV", "0001")
        .Set("PTOTAL", Round2(total))
        .Set("PVEN", "WEBULT")
        .Set("PTIPO", customer.vat == 'I' || customer.vat == 'M' ? "A" : "B")
        .Set("PIVA", 0.0)
        .Set("PHORA", "10:15:00")
        .Set("PHORACEL", "00:00:00")
        .Set("PPREV", "2")
        .Set("PIDOL", kOnlineId);
  }
  // The last codes used, which AddSalesParameters stores as the branch's current counters.
  return {order_code, movement};
}

void AddSalesParameters(const std::pair<std::string, std::string>& counters, DemoRows& rows) {
  struct Point {
    std::string_view branch, pv;
    long orders;
  };
  // The branch records (point of sale "0000") carry the branch-wide counters.
  const Point points[] = {{"00", "0000", 0}, {"00", "0001", 150}, {"00", "0002", 0},
                          {"00", "5120", 0}, {"01", "0000", 0},   {"01", "0003", 0}};
  for (const Point& p : points) {
    const bool branch_record = p.pv == "0000";
    // Only the "00" branch record gets the counters from AddOrders, and the other records keep the
    // starting text. PNUMP of 150 on point "0001" matches the 150 orders AddOrders numbers there.
    rows.Append("Ventas\\ParamVen")
        .Set("PSUC", p.branch)
        .Set("PPV", p.pv)
        .Set("PPED", branch_record && p.branch == "00" ? counters.first : "     !")
        .Set("PNUMP", p.orders)
        .Set("PNUMSLPR", 0)
        .Set("PDEPO", p.branch == "00" ? "001" : "002")
        .Set("PMOVPEN", branch_record && p.branch == "00" ? counters.second : "     !")
        .Set("PFILSUC", false);
  }
}

void AddEnablementRequests(DemoRandom& random, const DemoMasters& masters, DemoRows& rows) {
  static constexpr std::string_view kKinds[] = {"LIS", "DES", "ART", "BON", "CLI",
                                                "CL2", "MAS", "CHE", "REM", "INT",
                                                "NCR", "F6",  "CUO", "RWM", "AJU"};
  // Requests 26 to 40 are pending: they name a customer and are neither done nor enabled. Requests
  // 1 to 25 are done and, with chance 0.8, enabled.
  for (int id = 1; id <= 40; ++id) {
    const bool pending = id > 25;
    const std::string_view kind = random.Pick(kKinds);
    rows.Append("Ventas\\Exedo")
        .Set("EWEBID", id)
        .Set("ECLI", pending ? random.Pick(masters.customers).code : "")
        .Set("ETIPO", kind)
        .Set("EHABI", !pending && random.Chance(0.8))
        .Set("EHIZO", !pending)
        .Set("EFOR", " ")
        .Set("EFECHA", kDemoLastDay.AddDays(-(40 - id)))
        .Set("EUSER", "02")
        .Set("EDES", std::string("Solicitud de habilitación "_cp1252) + std::string(kind));
  }
}

}  // namespace

DemoRows GenerateDemoRows(const std::string& data_folder) {
  DemoRandom random(kDemoSeed);
  DemoRows rows;
  DemoMasters masters;
  AddSettings(data_folder, rows);
  AddMasterRows(random, rows, masters);
  AddDocumentRows(random, masters, rows);
  AddStaff(random, rows);
  AddCashMovements(random, rows);
  AddDeposits(random, masters, rows);
  // AddOrders runs first, as the argument, so its counters exist before the parameter rows are
  // written.
  AddSalesParameters(AddOrders(random, masters, rows), rows);
  AddEnablementRequests(random, masters, rows);
  // The remaining five steps take no DemoRandom, so their rows do not depend on the draws above.
  AddInvoiceShowcase(rows);
  AddQueryRows(rows);
  AddOrderRows(rows);
  AddStatementRows(rows);
  AddReceiptRows(rows);
  return rows;
}

}  // namespace morvento::demo
