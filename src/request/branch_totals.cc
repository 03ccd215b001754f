/*
 * Builds the branch chart of sales or collections for a date range. PagosxVentas sets the
 * request's branch, point and user on the run, finds the reported branches, and lets a
 * TotalsCollector scan the range's documents into two Figures, one for sales rows and one for cash
 * rows, each holding a total and one amount per branch. Both Figures are written to the work
 * tables TemVenta and TemCaja, and the chosen one is read back into the answer. Every document
 * passes the same visibility test before any amount is added.
 */
#include "request/branch_totals.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "business/public_values.h"
#include "json/json_text.h"
#include "request/function_members.h"
#include "request/query_tables.h"
#include "tables/medavalore.h"
#include "tables/name_file.h"
#include "xbase/core/text.h"

namespace morvento::request {

namespace {

using tables::RunContext;
using xbase::Value;
using xbase::WorkArea;

// Width of every amount column (N 20.3), and the width passed to AnswerAmount for each amount in
// the answer.
constexpr int kAmountWidth = 20;  // the N 20.3 columns of the work tables
constexpr int kRowNameWidth = 20;
// A branch label keeps at most 20 characters of the 30 looked up in Sucursal.
constexpr int kLabelWidth = 20;
constexpr int kBranchNameWidth = 30;

// The rows of the two work tables: the text of `TVenta` and the series name in the answer.
struct RowName {
  const char* text;
  const char* series;
};
// Array positions are the SalesRow and CashRow values below, and Totales must stay last:
// TotalsAnswer reads record N as the totals row and record row+1 as each row.
constexpr std::array<RowName, 4> kSalesRows = {{{"Contado", "CON"},
                                                {"Contado Pendiente", "CNP"},
                                                {"Cuenta Corriente", "CCE"},
                                                {"Totales", "TOT"}}};
constexpr std::array<RowName, 5> kCashRows = {{{"Efectivo", "EFE"},
                                               {"Cheques", "CHE"},
                                               {"Tarjetas", "TAR"},
                                               {"Transferencias Bancarias", "TRA"},
                                               {"Totales", "TOT"}}};
// Rows by their 0-based position.
enum SalesRow { kCash = 0, kCashPending = 1, kOnAccount = 2, kSalesTotal = 3 };
enum CashRow { kCashMoney = 0, kCheques = 1, kCards = 2, kTransfers = 3, kCashTotal = 4 };

enum class Report { kSales, kCollections };

// A branch code as a reported branch: trimmed; blank codes and group branches ("G..") are not
// reported, and a code is kept once.
void KeepBranch(std::vector<std::string>& branches, const std::string& code) {
  const std::string trimmed = xbase::AllTrim(code);
  // The trimmed code is what is kept and later compared; any code beginning with G is dropped, so
  // G1 never gets a column.
  if (trimmed.empty() || trimmed.starts_with("G")) return;
  // A linear search keeps codes in first-seen order, which becomes the column order and the order
  // of Sucus and labels.
  if (std::find(branches.begin(), branches.end(), trimmed) == branches.end()) {
    branches.push_back(trimmed);
  }
}

// The reported branches. Only the grouped column is selected: servers that enforce full GROUP BY
// refuse "Select *" with it, which would silently leave the fallback in charge.
std::vector<std::string> ReportedBranches(RunContext& run) {
  std::vector<std::string> branches;
  bool any_row = false;
  const tables::TableHandle arque =
      tables::NameFile(run, "Caja\\ArqueSuc", {.private_variable = true});
  if (arque.dataset != nullptr) {
    arque.dataset->ReQuery("ASuc", "APermi=1 group by ASuc");
    for (arque.dataset->GoTop(); !arque.dataset->Eof(); arque.dataset->Skip(1)) {
      any_row = true;
      const Value code = arque.dataset->Field("ASUC");
      if (code.is_character()) KeepBranch(branches, code.text());
    }
    arque.dataset->Close();
  }
  // The fallback runs only when the query gave no row at all; rows whose codes were all blank or
  // group codes end here with an empty list, which lets every visible branch through
  // PassesCommonTest with its amounts in TTOTAL only.
  if (any_row) return branches;
  WorkArea* sucursal = run.areas().Find("SUCURSAL");
  if (sucursal == nullptr) sucursal = &OpenQueryTable(run, "Principa\\Sucursal");
  const std::size_t scod = FieldIndex(*sucursal, "SCOD");
  for (sucursal->GoTop(); !sucursal->Eof(); sucursal->Skip(1)) {
    KeepBranch(branches, TextAt(*sucursal, scod));
  }
  return branches;
}

// The figures of one work table: per row, the total and one amount per reported branch.
class Figures {
 public:
  // A rows by branches matrix of zeros; branches is kept by reference, so the vector passed in
  // must outlive the Figures.
  Figures(std::size_t rows, const std::vector<std::string>& branches)
      : branches_(branches),
        totals_(rows, 0.0),
        by_branch_(rows, std::vector<double>(branches.size(), 0.0)) {}

  // Every amount reaches the row total; only an amount for a reported branch also reaches its
  // column. Example: with branches 01 and 02, Add(kCash, "03", 50) raises total(kCash) by 50 and
  // leaves both columns unchanged.
  void Add(std::size_t row, const std::string& branch, double amount) {
    AddToAmount(totals_[row], amount);
    const auto it = std::find(branches_.begin(), branches_.end(), branch);
    if (it != branches_.end()) AddToAmount(by_branch_[row][it - branches_.begin()], amount);
  }
  double total(std::size_t row) const { return totals_[row]; }
  double of(std::size_t row, std::size_t branch) const { return by_branch_[row][branch]; }

 private:
  const std::vector<std::string>& branches_;
  std::vector<double> totals_;
  std::vector<std::vector<double>> by_branch_;
};

// Collects one request's amounts into sales_ and cash_; the first and last date texts bound the
// date scans, and the first parte and the last date text bound the parte scans.
class TotalsCollector {
 public:
  TotalsCollector(RunContext& run, const std::vector<std::string>& branches, xbase::Date from,
                  xbase::Date to)
      : run_(run),
        branches_(branches),
        first_date_(xbase::Dtos(from)),
        last_date_(xbase::Dtos(to)),
        first_parte_(FirstParte(from)),
        sales_(kSalesRows.size(), branches),
        cash_(kCashRows.size(), branches) {}

  void CollectSales(bool with_receipts);
  void CollectCollections();

  const Figures& sales() const { return sales_; }
  const Figures& cash() const { return cash_; }

 private:
  // What every document must pass: branch visible to the request, a reported branch (compared
  // exactly), point of sale visible.
  bool PassesCommonTest(const std::string& branch, const std::string& point_of_sale) {
    if (!business::CheckSucEmp(run_, branch)) return false;
    // An empty branch list skips the reported-branch test, so then only the two visibility checks
    // decide.
    if (!branches_.empty() &&
        std::find(branches_.begin(), branches_.end(), branch) == branches_.end()) {
      return false;
    }
    return business::CheckHidePv(run_, branch, point_of_sale);
  }

  // Scans of a date order and of a parte order over the request's range.
  void ScanDates(WorkArea& area, std::size_t date_field, const std::function<void()>& visit) {
    // Keys are the Dtos text of the date field, so they compare against the range as YYYYMMDD
    // texts.
    ScanKeyRange(
        area, first_date_, last_date_,
        [&] { return xbase::Dtos(area.FieldGet(date_field).date()); }, visit);
  }
  void ScanPartes(WorkArea& area, std::size_t parte_field, const std::function<void()>& visit) {
    // The parte key is the field's text, bounded below by FirstParte of the start date and above
    // by the end date's Dtos text.
    ScanKeyRange(
        area, first_parte_, last_date_, [&] { return TextAt(area, parte_field); }, visit);
  }

  // The collection lines of a document: every line of `lines` (in its first order, keyed by
  // the document's code) whose type is "A" adds `sign` times its amount to the transfers.
  void AddTransferLines(WorkArea& lines, const std::string& code, const std::string& branch,
                        double sign, const char* key_field, const char* type_field,
                        const char* amount_field) {
    const std::size_t key = FieldIndex(lines, key_field), type = FieldIndex(lines, type_field),
                      amount = FieldIndex(lines, amount_field);
    // An exact seek on the document code, then every following line with the same key text; when
    // no line has the code, nothing is added.
    for (lines.Seek(Value(code), /*soft=*/false); !lines.Eof() && TextAt(lines, key) == code;
         lines.Skip(1)) {
      // TextMatches tests that the type begins with A, so any type starting with A counts as a
      // transfer.
      if (!xbase::TextMatches(TextAt(lines, type), "A")) continue;
      // Each line goes to both TRA and TOT with the given sign: +1 adds a document of the range,
      // -1 takes back one annulled in it.
      cash_.Add(kTransfers, branch, sign * NumberAt(lines, amount));
      cash_.Add(kCashTotal, branch, sign * NumberAt(lines, amount));
    }
  }

  void CollectAnnulledReceipts(WorkArea& facturas, WorkArea& recibo);
  void CollectPendingPayments();
  void CollectDeposits();
  void CollectCashMovements();

  RunContext& run_;
  const std::vector<std::string>& branches_;
  std::string first_date_, last_date_, first_parte_;
  Figures sales_;
  Figures cash_;
};

// Sales by way of payment and, for the collections, receipts of the range (annulled
// or not: an annulled one is taken off again by CollectAnnulledReceipts).
void TotalsCollector::CollectSales(bool with_receipts) {
  // Facturas is scanned in the FacFec order by date; CollectAnnulledReceipts later switches this
  // same area to FactuP and leaves it there.
  WorkArea& facturas = OpenQueryTable(run_, "Ventas\\Facturas", "FacFec");
  WorkArea* recibo = with_receipts ? &OpenQueryTable(run_, "Cobranza\\Recibo") : nullptr;
  const std::size_t fcod = FieldIndex(facturas, "FCOD"), fnum = FieldIndex(facturas, "FNUM"),
                    ffecha = FieldIndex(facturas, "FFECHA"),
                    fstate = FieldIndex(facturas, "FSTATE"),
                    fcompro = FieldIndex(facturas, "FCOMPRO"),
                    ftotal = FieldIndex(facturas, "FTOTAL"), fpago = FieldIndex(facturas, "FPAGO");
  ScanDates(facturas, ffecha, [&] {
    // The branch is the first two characters of the document code, and the point of sale the first
    // four of its number.
    const std::string code = TextAt(facturas, fcod), branch = code.substr(0, 2);
    if (!PassesCommonTest(branch, TextAt(facturas, fnum).substr(0, 4))) return;
    const std::string kind = TextAt(facturas, fcompro);
    // Receipts never count as sales: for collections their type A lines go to the transfers
    // whatever their state, and in the sales report they are skipped.
    if (xbase::TextMatches(kind, "RE")) {
      if (recibo != nullptr) AddTransferLines(*recibo, code, branch, 1, "RCOD", "RTIPO", "RTOTAL");
      return;
    }
    if (xbase::TextMatches(TextAt(facturas, fstate), "N")) return;
    // Credit notes subtract. Example: an NC of 300 with payment P adds -300 to CNP and to TOT.
    const double amount = NumberAt(facturas, ftotal) * (xbase::TextMatches(kind, "NC") ? -1 : 1);
    const std::string payment = TextAt(facturas, fpago);
    // Payment P is tested before C; anything else, blank included, counts as cash.
    const SalesRow row = xbase::TextMatches(payment, "P")   ? kCashPending
                         : xbase::TextMatches(payment, "C") ? kOnAccount
                                                            : kCash;
    sales_.Add(row, branch, amount);
    sales_.Add(kSalesTotal, branch, amount);
  });
  // Runs after the date scan, so receipts annulled in the parte range are taken off the transfers
  // just added.
  if (recibo != nullptr) CollectAnnulledReceipts(facturas, *recibo);
}

// Receipts annulled in the range of partes.
void TotalsCollector::CollectAnnulledReceipts(WorkArea& facturas, WorkArea& recibo) {
  facturas.OrdSetFocus("FactuP");
  const std::size_t fcod = FieldIndex(facturas, "FCOD"), fnum = FieldIndex(facturas, "FNUM"),
                    fparte = FieldIndex(facturas, "FPARTE"),
                    fstate = FieldIndex(facturas, "FSTATE"),
                    fcompro = FieldIndex(facturas, "FCOMPRO");
  ScanPartes(facturas, fparte, [&] {
    if (!xbase::TextMatches(TextAt(facturas, fcompro), "RE")) return;
    if (!xbase::TextMatches(TextAt(facturas, fstate), "N")) return;
    const std::string code = TextAt(facturas, fcod), branch = code.substr(0, 2);
    if (!PassesCommonTest(branch, TextAt(facturas, fnum).substr(0, 4))) return;
    AddTransferLines(recibo, code, branch, -1, "RCOD", "RTIPO", "RTOTAL");
  });
}

// Pending payments of the range, less those annulled in it.
void TotalsCollector::CollectPendingPayments() {
  // Each payment of the date range adds its lines; the second scan, in the Parte order, subtracts
  // those whose state begins with N. Example: a type A line of 100 dated and annulled in the range
  // nets 0.
  WorkArea& regipape = OpenQueryTable(run_, "Ventas\\RegiPaPe", "RegPaFe");
  WorkArea& pagopen = OpenQueryTable(run_, "Ventas\\PagoPen");
  const std::size_t rcod = FieldIndex(regipape, "RCOD"), rnum = FieldIndex(regipape, "RNUM"),
                    rfecha = FieldIndex(regipape, "RFECHA"),
                    rparte = FieldIndex(regipape, "RPARTE"),
                    rstate = FieldIndex(regipape, "RSTATE");
  const auto lines = [&](double sign) {
    const std::string code = TextAt(regipape, rcod), branch = code.substr(0, 2);
    if (!PassesCommonTest(branch, TextAt(regipape, rnum).substr(0, 4))) return;
    AddTransferLines(pagopen, code, branch, sign, "FCOD", "FTIPO", "FTOTAL");
  };
  ScanDates(regipape, rfecha, [&] { lines(1); });
  regipape.OrdSetFocus("Parte");
  ScanPartes(regipape, rparte, [&] {
    if (xbase::TextMatches(TextAt(regipape, rstate), "N")) lines(-1);
  });
}

// Deposits of the range, less those annulled in it.
void TotalsCollector::CollectDeposits() {
  WorkArea& senia = OpenQueryTable(run_, "Ventas\\Senia", "SenFec");
  WorkArea& rensenia = OpenQueryTable(run_, "Ventas\\RenSenia");
  const std::size_t sucod = FieldIndex(senia, "SUCOD"), snum = FieldIndex(senia, "SNUM"),
                    ssuc = FieldIndex(senia, "SSUC"), sfecha = FieldIndex(senia, "SFECHA"),
                    sparte = FieldIndex(senia, "SPARTE"), sstate = FieldIndex(senia, "SSTATE");
  const auto lines = [&](double sign) {
    // Unlike the other documents, a deposit's branch comes from its SSUC field, and its lines are
    // keyed by SUCOD through RSENIA.
    const std::string branch = TextAt(senia, ssuc);
    if (!PassesCommonTest(branch, TextAt(senia, snum).substr(0, 4))) return;
    AddTransferLines(rensenia, TextAt(senia, sucod), branch, sign, "RSENIA", "RTIPO", "RTOTAL");
  };
  ScanDates(senia, sfecha, [&] { lines(1); });
  senia.OrdSetFocus("Parte");
  ScanPartes(senia, sparte, [&] {
    if (xbase::TextMatches(TextAt(senia, sstate), "N")) lines(-1);
  });
}

// Cash movements by kind; a kind that is none of the four counts in the total only.
void TotalsCollector::CollectCashMovements() {
  // Movements are scanned by parte only, and their point of sale is the whole RPV text, not a cut
  // of a number.
  WorkArea& reginter = OpenQueryTable(run_, "Caja\\RegInter", "ParSuc");
  const std::size_t rparte = FieldIndex(reginter, "RPARTE"), rsuc = FieldIndex(reginter, "RSUC"),
                    rpv = FieldIndex(reginter, "RPV"), rtipo = FieldIndex(reginter, "RTIPO"),
                    rmonto = FieldIndex(reginter, "RMONTO");
  ScanPartes(reginter, rparte, [&] {
    const std::string branch = TextAt(reginter, rsuc);
    if (!PassesCommonTest(branch, TextAt(reginter, rpv))) return;
    const std::string kind = TextAt(reginter, rtipo);
    const double amount = NumberAt(reginter, rmonto);
    // PE and OT both count as cash; no movement kind feeds the transfers row.
    if (xbase::TextMatches(kind, "PE") || xbase::TextMatches(kind, "OT")) {
      cash_.Add(kCashMoney, branch, amount);
    } else if (xbase::TextMatches(kind, "CH")) {
      cash_.Add(kCheques, branch, amount);
    } else if (xbase::TextMatches(kind, "TA")) {
      cash_.Add(kCards, branch, amount);
    }
    cash_.Add(kCashTotal, branch, amount);
  });
}

// The collections report also fills sales_, which only the TemVenta work table uses.
void TotalsCollector::CollectCollections() {
  CollectSales(/*with_receipts=*/true);
  CollectPendingPayments();
  CollectDeposits();
  CollectCashMovements();
}

// The column is T plus the trimmed code, e.g. branch 01 gives T01; WriteWorkTable and TotalsAnswer
// must build the same name.
std::string BranchColumn(const std::string& branch) { return "T" + branch; }

// The work table "TemVenta" or "TemCaja": one record per row, one column per branch.
template <std::size_t N>
WorkArea& WriteWorkTable(RunContext& run, const char* alias, const std::array<RowName, N>& rows,
                         const std::vector<std::string>& branches, const Figures& figures) {
  std::vector<xbase::FieldDefinition> fields = {{"TVENTA", 'C', kRowNameWidth, 0}};
  for (const std::string& b : branches) fields.push_back({BranchColumn(b), 'N', kAmountWidth, 3});
  fields.push_back({"TTOTAL", 'N', kAmountWidth, 3});
  WorkArea& table = OpenWorkTable(run, alias, fields);
  // One record per row, appended in array order, so row i is record i+1, the numbering
  // TotalsAnswer reads back.
  for (std::size_t row = 0; row < N; ++row) {
    table.AppendBlank();
    table.FieldPut("TVENTA", Value(std::string(rows[row].text)));
    for (std::size_t b = 0; b < branches.size(); ++b) {
      table.FieldPut(BranchColumn(branches[b]), Value(figures.of(row, b)));
    }
    table.FieldPut("TTOTAL", Value(figures.total(row)));
  }
  table.Flush();
  return table;
}

std::string BranchLabel(RunContext& run, const std::string& branch) {
  // Looked up in Principa\Sucursal through the SucuCod order with a length of 30; a result that is
  // not text gives an empty label.
  const Value name =
      tables::MedaValorE(run, Value("Sucursal"), Value("SucuCod"), Value("SDes"), Value(branch),
                         Value(static_cast<double>(kBranchNameWidth)), Value("Principa"));
  const std::string text = name.is_character() ? name.text() : std::string();
  // Cut to 20 characters, trimmed, escaped and quoted; a 30-character name keeps its first 20
  // characters, less trailing blanks.
  return "\"" + json::JsonFormat(xbase::AllTrim(text.substr(0, kLabelWidth))) + "\"";
}

std::string Amount(WorkArea& table, const std::string& field) {
  return AnswerAmount(table.FieldGet(field).number(), kAmountWidth);
}

std::string Joined(const std::vector<std::string>& parts) {
  std::string text;
  // Parts are joined by a comma and a space; an empty list gives an empty text, so an empty Sucus
  // or labels array prints as [].
  for (const std::string& part : parts) text += (text.empty() ? "" : ", ") + part;
  return text;
}

// The answer, from the work table of the report.
template <std::size_t N>
std::string TotalsAnswer(RunContext& run, WorkArea& table, const std::array<RowName, N>& rows,
                         const std::vector<std::string>& branches) {
  std::vector<std::string> shown;
  // Record N is the Totales row; a branch shows only when its total is not 0, so one whose sales
  // and credit notes cancel out is hidden too.
  table.GoTo(N);  // "Totales"
  for (const std::string& b : branches) {
    if (table.FieldGet(BranchColumn(b)).number() != 0) shown.push_back(b);
  }
  std::vector<std::string> series;
  for (std::size_t row = 0; row < N; ++row) {
    table.GoTo(static_cast<std::uint32_t>(row + 1));
    std::vector<std::string> by_branch;
    for (const std::string& b : shown) by_branch.push_back(Amount(table, BranchColumn(b)));
    series.push_back("\"" + std::string(rows[row].series) + "\": {\"Total\": " +
                     Amount(table, "TTOTAL") + ", \"Sucus\": [" + Joined(by_branch) + "]}");
  }
  std::vector<std::string> labels;
  for (const std::string& b : shown) labels.push_back(BranchLabel(run, b));
  return "{\"result\": \"ok\",\"values\": {" + Joined(series) + "},\"labels\": [" + Joined(labels) +
         "]}\r\n";
}

void PagosxVentas(RequestState& state, Report report) {
  RunContext& run = state.run;
  // numemp must be present, but its value is never read.
  const xbase::Date from = RequiredDate(state, "desde");
  const xbase::Date to = RequiredDate(state, "hasta");
  RequiredMember(state, "numemp");
  SetRunBranchPointAndUser(state);
  const std::vector<std::string> branches = ReportedBranches(run);
  TotalsCollector collector(run, branches, from, to);
  if (report == Report::kSales) {
    collector.CollectSales(/*with_receipts=*/false);
  } else {
    collector.CollectCollections();
  }
  // Both work tables are written for either report; only the chosen one is read into the answer.
  WorkArea& temventa = WriteWorkTable(run, "TemVenta", kSalesRows, branches, collector.sales());
  WorkArea& temcaja = WriteWorkTable(run, "TemCaja", kCashRows, branches, collector.cash());
  state.answer = report == Report::kSales ? TotalsAnswer(run, temventa, kSalesRows, branches)
                                          : TotalsAnswer(run, temcaja, kCashRows, branches);
}

}  // namespace

void PagosxVentasVentas(RequestState& state) { PagosxVentas(state, Report::kSales); }

void PagosxVentasCobranzas(RequestState& state) { PagosxVentas(state, Report::kCollections); }

}  // namespace morvento::request
