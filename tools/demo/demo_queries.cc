// Fixed rows for the dashboard queries (staff balances, sales ranking, sales and collections
// by branch), appended after the generated history so that everything generated keeps its
// bytes. They show what the generated data never holds: names with quotes and backslashes
// (one 50 characters long, ending in a quote), a branch name longer than the 20 characters
// of a chart label, a group branch, ranking lines that are no article sold, a cash movement
// of an unknown kind, a parte of the last day whose ninth digit is not "0", and a VAT rate
// that comes into force after the history.
#include "demo_queries.h"
#include "demo_data.h"
#include "xbase/core/number_format.h"
#include "xbase/core/text.h"

namespace morvento::demo {
namespace {

using xbase::operator""_cp1252;
using xbase::Date;

constexpr std::string_view kLongQuotedName =
    "Distribuidora \\ Mayorista del Centro \"La Pampa S.\"";
static_assert(kLongQuotedName.size() == 50, "the name fills CRASO to its last character");

struct FixedLine {
  std::string_view article;
  double quantity, price, vat;
};

struct FixedDocument {
  std::string_view code, number, kind, letter, payment, customer;
  Date date;
  std::vector<FixedLine> lines;
  double receipt_total = 0;  // a receipt has no lines: its total is what it collected
};

void AddBranches(DemoRows& rows) {
  rows.Append("Principa\\Sucursal")
      .Set("SCOD", std::string(kQueryBranch))
      .Set("SDES", "Sucursal \"Sierras\" de Córdoba"_cp1252)
      .Set("SEMP", "00000001")
      .Set("SIVA", "I")
      .Set("SNOFILEMP", false);
  rows.Append("Principa\\Sucursal")
      .Set("SCOD", "G1")
      .Set("SDES", "Grupo Centro")
      .Set("SEMP", "00000001")
      .Set("SIVA", "I")
      .Set("SNOFILEMP", false);
}

void AddMasters(DemoRows& rows) {
  rows.Append("Ventas\\Clientes")
      .Set("CCOD", "0000401")
      .Set("CRASO", "Almacén \"El Sol\" \\ Hnos"_cp1252)
      .Set("CIVA", "I")
      .Set("CEMAIL", "elsol@correo-demo.com.ar")
      .Set("CALTA", Date::FromCivil(2026, 1, 5));
  rows.Append("Ventas\\Clientes")
      .Set("CCOD", "0000402")
      .Set("CRASO", std::string(kLongQuotedName))
      .Set("CIVA", "C")
      .Set("CEMAIL", "lapampa@correo-demo.com.ar")
      .Set("CALTA", Date::FromCivil(2026, 1, 5));
  rows.Append("Stock\\Articulo")
      .Set("ACOD", "9900001")
      .Set("ADES", "Tornillo 1/4\" x 2\" \\ galvanizado (caja x 100)")
      .Set("ARUB", "01")
      .Set("APRE", 150.0)
      .Set("AIVA", 21.0)
      .Set("ANOFRAC", true);
  rows.Append("Personal\\Empleado")
      .Set("PCOD", "00025")
      .Set("PNOM", "O\"Connor \\ Patricio")
      .Set("PLEGAJO", "000125")
      .Set("PPV", "0001")
      .Set("PINGRESO", Date::FromCivil(2025, 2, 1));
  // The same employee holds a balance at two points of sale of the branch.
  rows.Append("Personal\\SaldoPV")
      .Set("SEMP", "00025")
      .Set("SSUC", "00")
      .Set("SPV", "0001")
      .Set("SSALDO", 1234.5);
  rows.Append("Personal\\SaldoPV")
      .Set("SEMP", "00025")
      .Set("SSUC", "00")
      .Set("SPV", "0002")
      .Set("SSALDO", -200.0);
}

void AddDocument(const FixedDocument& d, DemoRows& rows) {
  double total = 0;
  char line_code = 'A';
  for (const FixedLine& l : d.lines) {
    total += (d.letter == "A" ? l.price + l.vat : l.price) * l.quantity;
    rows.Append("Ventas\\RenFac")
        .Set("RFAC", std::string(d.code))
        .Set("RCOD", std::string(1, line_code++))
        .Set("RPRO", std::string(l.article))
        .Set("RDES", "")
        .Set("RCAN", l.quantity)
        .Set("RPRE", l.price)
        .Set("RIVA", l.vat);
  }
  total = d.kind == "RE" ? d.receipt_total : xbase::RoundHalfAway(total, 2);
  rows.Append("Ventas\\Facturas")
      .Set("FCOD", std::string(d.code))
      .Set("FNUM", std::string(d.number))
      .Set("FFECHA", d.date)
      .Set("FPARTE", xbase::Dtos(d.date) + "0")
      .Set("FSTATE", " ")
      .Set("FCOMPRO", std::string(d.kind))
      .Set("FTIPO", std::string(d.letter))
      .Set("FPAGO", std::string(d.payment))
      .Set("FCLI", std::string(d.customer))
      .Set("FTOTAL", total)
      .Set("FSALDO", d.payment == "C" ? total : 0.0)
      .Set("FUSER", "01")
      .Set("FHORA", "11:30:00");
}

void AddDocuments(DemoRows& rows) {
  const Date tenth = Date::FromCivil(2026, 3, 10), last = kDemoLastDay;
  AddDocument({"02QRY001",
               "000400000001",
               "FA",
               "A",
               "E",
               "0000401",
               tenth,
               {{"9900001", 10, 123.96694, 26.03306},
                {"DESC001", 1, -100, -21},
                {"BON0001", 1, -10, -2.1},
                {"REC0001", 1, 50, 10.5},
                {"0112", 2, 10, 2.1}}},
              rows);
  AddDocument({"02QRY002",
               "000400000002",
               "FA",
               "B",
               "C",
               "0000402",
               last,
               {{"9900001", 4, 150, 26.03306}}},
              rows);
  AddDocument({"02QRY003",
               "000400000003",
               "NC",
               "B",
               "C",
               "0000402",
               last,
               {{"9900001", 1, 150, 26.03306}}},
              rows);
  // A receipt of the new branch, paid by bank transfer.
  AddDocument({"02QRY004",
               "000400000004",
               "RE",
               "B",
               " ",
               "0000401",
               Date::FromCivil(2026, 3, 20),
               {},
               450.0},
              rows);
  rows.Append("Cobranza\\Recibo")
      .Set("RCOD", "02QRY004")
      .Set("RREN", "001")
      .Set("RTIPO", "A")
      .Set("RFECHA", Date::FromCivil(2026, 3, 20))
      .Set("RTOTAL", 450.0);
}

void AddCashMovements(DemoRows& rows) {
  const auto movement = [&rows](std::string_view parte, std::string_view branch,
                                std::string_view pv, std::string_view kind, double amount,
                                std::string_view text) {
    rows.Append("Caja\\RegInter")
        .Set("RPARTE", std::string(parte))
        .Set("RSUC", std::string(branch))
        .Set("RPV", std::string(pv))
        .Set("RTIPO", std::string(kind))
        .Set("RFECHA", xbase::Stod(parte.substr(0, 8)))
        .Set("RMONTO", amount)
        .Set("RDES", std::string(text));
  };
  // The second parte of the last day: the business system numbers a day's partes 0, 1, ...
  movement("202603311", "00", "0001", "PE", 777.77, "Cierre de caja, segundo turno");
  movement("202603150", "00", "0001", "XX", 333.33, "Movimiento sin clasificar");
  movement("202603120", kQueryBranch, "0004", "TA", 2500.0, "Liquidación de tarjetas"_cp1252);
}

}  // namespace

void AddQueryRows(DemoRows& rows) {
  AddBranches(rows);
  AddMasters(rows);
  AddDocuments(rows);
  AddCashMovements(rows);
  rows.Append("Ventas\\AlicuIVA")
      .Set("AFECHA", Date::FromCivil(2030, 1, 1))
      .Set("AIN", 27.0)
      .Set("ANOIN", 13.5)
      .Set("AINSER", 27.0)
      .Set("AINSERNO", 27.0)
      .Set("APER1", 3.0)
      .Set("APER2", 1.5);
}

}  // namespace morvento::demo
