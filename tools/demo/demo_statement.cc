/*
 * Adds the rows behind a customer-statement demo: four customers, a fixed list of their documents,
 * one VAT-inclusive service line per document, instalments, a credit application and an extra
 * branch. DocumentCode builds each document's code from its branch and serial. Instalments and the
 * credit application point at their documents through that same code. AddStatementRows runs the
 * four steps in turn; none reads rows another wrote, so the order only decides where rows land in
 * each table.
 */
#include "demo_statement.h"

#include <cmath>
#include <string>
#include <vector>

#include "demo_random.h"
#include "xbase/core/date.h"
#include "xbase/core/text.h"

namespace morvento::demo {
namespace {

using xbase::operator""_cp1252;
using xbase::Date;

// Unique codes of these documents: branch, "STA" and a serial, apart from the generated
// sequences (which never reach "S" in their third place).
std::string DocumentCode(const std::string& branch, int serial) {
  // For example, branch "00" and serial 7 give "00STA007", eight characters, the width of FCOD.
  return branch + "STA" + xbase::PadLeft(std::to_string(serial), 3, '0');
}

struct Customer {
  const char* code;
  std::string_view name;
  const char* currency;  // CMONE
};

// One document of the statement list, written as one invoice-table row plus one service line.
struct Document {
  const char* customer;
  int serial;
  const char* branch;
  const char* number;  // point of sale (4) + number (8)
  Date date;
  const char* kind;
  const char* letter;
  const char* payment;
  const char* state;
  const char* dollar;  // FDOLAR
  double total;
  double balance;
};

// Instalments name their document by serial alone; the branch is filled in when the row is
// written.
struct Instalment {
  int serial;  // the document's
  int number;
  const char* state;
  double value;
};

Date Day(int year, int month, int day) { return Date::FromCivil(year, month, day); }

// Every customer gets the same address, an empty locality and the same start date; only the code,
// name and currency differ.
void AddCustomers(DemoRows& rows) {
  const Customer customers[] = {
      {"0000851", "Importadora Andina S.A.", "DOL"},
      {"0000852", "Almacén Río Cuarto"_cp1252, ""},
      {"0000853", "Cooperativa \"La Unión\" (histórico)"_cp1252, ""},
      {"0000854", "Exportadora Patagónica S.R.L."_cp1252, "XYZ"},
  };
  for (const Customer& c : customers) {
    // c.code + 6 skips six characters of the code, leaving its last digit, so "0000851" gives
    // "70000851" for the CUIT.
    rows.Append("Ventas\\Clientes")
        .Set("CCOD", c.code)
        .Set("CRASO", c.name)
        .Set("CDIR", "Ruta 9 km 695")
        .Set("CLOC", "")
        .Set("CIVA", "I")
        .Set("CCUIT", FormatCuit(30, "7000085" + std::string(c.code + 6)))
        .Set("CNOMIN", "CUIT")
        .Set("CMONE", c.currency)
        .Set("CALTA", Day(2023, 6, 1));
  }
}

// Serials 1 to 22 appear once each, so every document code is distinct. Serial 22 is on branch
// "03", the branch that AddBranch adds.
std::vector<Document> StatementDocuments() {
  return {
      // The dollar customer: peso and dollar documents, before and inside the usual ranges.
      {"0000851", 1, "00", "000200001234", Day(2025, 6, 2), "ND", "A", "C", " ", "N", 21000, 0},
      {"0000851", 2, "00", "000100004001", Day(2025, 11, 20), "FA", "A", "C", " ", "S", 800, 200},
      {"0000851", 3, "00", "000100004002", Day(2026, 1, 10), "FA", "A", "C", " ", "N", 105000,
       35000},
      {"0000851", 4, "00", "000100004003", Day(2026, 2, 3), "FA", "A", "C", " ", "S", 1200, 1200},
      {"0000851", 5, "00", "000100000501", Day(2026, 2, 3), "NC", "A", "C", " ", "S", 150, 50},
      {"0000851", 6, "00", "000100000077", Day(2026, 3, 2), "T ", "A", "C", " ", "S", 300, 300},
      {"0000851", 7, "00", "000200000078", Day(2026, 3, 2), "L ", "A", "C", " ", "N", 52500, 52500},
      {"0000851", 8, "00", "000100007001", Day(2026, 3, 5), "RE", "X", " ", " ", "S", 500, 0},
      {"0000851", 9, "00", "000100004004", Day(2026, 3, 6), "FA", "A", "C", "N", "S", 999, 0},
      {"0000851", 10, "00", "000100004005", Day(2026, 3, 6), "FA", "A", "E", " ", "S", 111, 0},
      {"0000851", 11, "00", "000100004006", Day(2026, 3, 6), "FA", "A", "P", " ", "S", 222, 0},
      {"0000851", 12, "00", "512000000901", Day(2026, 3, 9), "FA", "A", "C", " ", "S", 75, 75},
      {"0000851", 13, "01", "000300000902", Day(2026, 3, 9), "FA", "A", "C", " ", "S", 60, 60},
      {"0000851", 14, "00", "000100004007", Day(2026, 3, 31), "FA", "A", "C", " ", "S", 40, 40},
      {"0000851", 22, "03", "000500000903", Day(2026, 3, 9), "FA", "A", "C", " ", "S", 90, 90},
      // The peso customer with dollar documents, and an internal receipt.
      {"0000852", 15, "00", "000100004101", Day(2026, 1, 15), "FA", "A", "C", " ", "S", 100, 100},
      {"0000852", 16, "00", "000100004102", Day(2026, 2, 15), "FA", "A", "C", " ", "N", 50000,
       50000},
      {"0000852", 17, "00", "0001CI000012", Day(2026, 2, 20), "RE", "X", " ", " ", "N", 20000, 0},
      {"0000852", 18, "00", "000100007002", Day(2026, 2, 25), "RE", "X", " ", " ", "N", 30000, 0},
      // History only before the usual ranges.
      {"0000853", 19, "00", "000100004201", Day(2024, 4, 8), "FA", "A", "C", " ", "N", 64000,
       64000},
      {"0000853", 20, "01", "000300004202", Day(2024, 9, 30), "FA", "A", "C", " ", "N", 12500,
       12500},
      // An unknown currency: the rate is 1.
      {"0000854", 21, "00", "000100004301", Day(2026, 3, 3), "FA", "A", "C", " ", "S", 900, 900},
  };
}

// One line of the whole amount, VAT of 21% included, so the document's lines add up to it.
void AddServiceLine(DemoRows& rows, const std::string& code, double total) {
  // The net price is rounded to five decimals, the precision of RPRE, and RIVA takes the rest, so
  // net plus VAT gives back the total. For example, 121 splits into 100 + 21, and 800 into
  // 661.15702 + 138.84298.
  const double net = std::round(total / 1.21 * 100000) / 100000;
  rows.Append("Ventas\\RenFac")
      .Set("RFAC", code)
      .Set("RCOD", "!")
      .Set("RPRO", "")
      .Set("RDES", "Flete y servicios de despacho")
      .Set("RCAN", 1.0)
      .Set("RPRE", net)
      .Set("RIVA", total - net)
      .Set("RSERVICE", true);
}

// Each document gets an invoice-table row and a service line, both under the same DocumentCode.
void AddDocuments(DemoRows& rows) {
  for (const Document& d : StatementDocuments()) {
    // FPARTE is the date as eight digits followed by "0", nine characters in all: "202506020" for
    // 2 June 2025.
    rows.Append("Ventas\\Facturas")
        .Set("FCOD", DocumentCode(d.branch, d.serial))
        .Set("FNUM", d.number)
        .Set("FFECHA", d.date)
        .Set("FPARTE", xbase::Dtos(d.date) + "0")
        .Set("FSTATE", d.state)
        .Set("FCOMPRO", d.kind)
        .Set("FTIPO", d.letter)
        .Set("FPAGO", d.payment)
        .Set("FCLI", d.customer)
        .Set("FVEN", "00001")
        .Set("FTOTAL", d.total)
        .Set("FSALDO", d.balance)
        .Set("FDOLAR", d.dollar)
        .Set("FMONE", "")
        .Set("FMONECTZ", 1.0)
        .Set("FUSER", "01")
        .Set("FSTOCK", false)
        .Set("FTER", false)
        .Set("FHORA", "11:00:00");
    AddServiceLine(rows, DocumentCode(d.branch, d.serial), d.total);
  }
}

void AddInstalmentsAndDeliveries(DemoRows& rows) {
  // Every serial listed here belongs to a branch-00 document, which matches the fixed "00" below.
  // For example, serial 3 (total 105000, balance 35000) has three instalments of 35000, and only
  // the one with state " " is still open, equal to the balance.
  const Instalment instalments[] = {
      {2, 1, "E", 300},   {2, 2, "E", 300},    {2, 3, " ", 200},   {3, 1, "E", 35000},
      {3, 2, "E", 35000}, {3, 3, " ", 35000},  {6, 1, " ", 300},   {15, 1, "E", 40},
      {15, 2, " ", 60},   {19, 1, " ", 64000}, {1, 1, "E", 10500},
  };
  for (const Instalment& i : instalments) {
    rows.Append("Ventas\\Cuotas")
        .Set("CFAC", DocumentCode("00", i.serial))
        .Set("CNUM", i.number)
        .Set("CSTATE", i.state)
        .Set("CFECHA", Day(2026, 4, 1))
        .Set("CVALOR", i.value);
  }
  // Credit note serial 5 (total 150) is applied for 100 against invoice serial 4, which leaves the
  // note's balance of 50.
  rows.Append("Ventas\\EntreCre")
      .Set("CFAC", DocumentCode("00", 5))
      .Set("CFACAPL", DocumentCode("00", 4))
      .Set("CFECHA", Day(2026, 2, 3))
      .Set("CVALOR", 100.0);
}

// A third branch of the second company, so that a company filter has something to leave out.
void AddBranch(DemoRows& rows) {
  rows.Append("Principa\\Sucursal")
      .Set("SCOD", "03")
      .Set("SDES", "Sucursal Mendoza")
      .Set("SEMP", "00000002")
      .Set("SIVA", "I")
      .Set("SNOFILEMP", false);
}

}  // namespace

void AddStatementRows(DemoRows& rows) {
  AddCustomers(rows);
  AddDocuments(rows);
  AddInstalmentsAndDeliveries(rows);
  AddBranch(rows);
}

}  // namespace morvento::demo
