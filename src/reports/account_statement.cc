#include "reports/account_statement.h"

#include <optional>

#include "business/money.h"
#include "business/public_values.h"
#include "json/json_text.h"
#include "reports/report_tables.h"
#include "sql/base64.h"
#include "tables/table_opener.h"
#include "tables/temp_tables.h"
#include "xbase/area/work_areas.h"
#include "xbase/core/number_format.h"
#include "xbase/core/text.h"
#include "xbase/core/value.h"

namespace morvento::reports {

namespace {

using tables::RunContext;
using xbase::Date;
using xbase::TextMatches;
using xbase::Value;
using xbase::WorkArea;

constexpr std::string_view kWorkAlias = "Extracto";
constexpr std::string_view kAscendingTag = "ExFecha";
constexpr std::string_view kDescendingTag = "FechaDesc";
constexpr int kAmountWidth = 18;
constexpr int kAmountDecimals = 2;
// Amounts and balances are written in 20 characters with 2 decimals, trimmed.
constexpr int kAnswerWidth = 20;
// The seek on customer and date starts at this day: every document of the customer lies on
// or after it, so the walk sees the customer's whole history, oldest first.
constexpr std::string_view kHistoryStart = "19000101";

// What the statement knows about the customer's money.
struct CustomerCurrency {
  std::string in_dollars = "N";  // "S": the customer's accounts are in the foreign currency
  double rate = 1;               // the foreign currency's exchange rate
};

// The switches and values that decide which documents the statement sees.
struct DocumentFilter {
  bool by_company = false;        // `PFILEMP`
  bool by_point_of_sale = false;  // `PFILPV`: lifts the branch test
  std::string company;            // `PUBLICCODEMP`
};

struct StatementTables {
  WorkArea& clientes;
  WorkArea& monedas;
  WorkArea& facturas;
  WorkArea& cuotas;
  WorkArea& entrecre;
  WorkArea& extracto;
  DocumentFilter filter;
};

bool FirstRecordFlag(WorkArea& area, std::string_view field) {
  area.GoTop();
  const Value value = area.FieldGet(field);
  return value.is_logical() && value.logical();
}

int FieldWidth(WorkArea& area, std::string_view field) {
  const std::optional<std::size_t> index = area.FieldPos(field);
  if (!index) throw ReportTableError("field " + std::string(field) + " missing");
  return area.table().fields()[*index].length;
}

// The customer code as stored in `field` of `area`: padded with blanks to the field's width,
// so that the comparison is exact. A code longer than the field names no stored customer.
std::optional<std::string> StoredCode(WorkArea& area, std::string_view field,
                                      const std::string& code) {
  const std::string trimmed = xbase::RTrim(code);
  const auto width = static_cast<std::size_t>(FieldWidth(area, field));
  if (xbase::AllTrim(trimmed).empty() || trimmed.size() > width) return std::nullopt;
  return xbase::PadRight(trimmed, width);
}

// Step 3: the tables, the work table and the sales switches.
StatementTables OpenStatementTables(RunContext& run) {
  WorkArea& clientes = OpenOrderedTable(run, "Ventas\\Clientes", "CliCod");
  WorkArea& monedas = OpenOrderedTable(run, "Caja\\Monedas", "");
  WorkArea& facturas = OpenOrderedTable(run, "Ventas\\Facturas", "FacCli");
  WorkArea& cuotas = OpenOrderedTable(run, "Ventas\\Cuotas", "CuoFal");
  WorkArea& entrecre = OpenOrderedTable(run, "Ventas\\EntreCre", "");
  DocumentFilter filter;
  filter.by_company = FirstRecordFlag(OpenReportTable(run, "Ventas\\ParamFa2"), "PFILEMP");
  filter.by_point_of_sale = FirstRecordFlag(OpenReportTable(run, "Ventas\\ParamFac"), "PFILPV");
  filter.company = business::Public(run).publiccodemp;
  if (!tables::OpenTmp(run, kWorkAlias, StatementStructure(facturas.table())) ||
      !run.areas().IsOpen(kWorkAlias)) {
    throw ReportTableError("work table Extracto not created");
  }
  WorkArea& extracto = *run.areas().Find(kWorkAlias);
  return StatementTables{clientes, monedas, facturas, cuotas, entrecre, extracto, filter};
}

// Step 4: the customer's currency; a customer that is not found keeps the local currency.
CustomerCurrency FindCustomerCurrency(StatementTables& t, const std::string& code) {
  CustomerCurrency currency;
  const std::optional<std::string> stored = StoredCode(t.clientes, "CCOD", code);
  if (!stored || !t.clientes.Seek(Value(*stored), false)) return currency;
  const std::string mone = TextField(t.clientes, "CMONE");
  if (xbase::AllTrim(mone).empty()) return currency;
  currency.in_dollars = "S";
  if (t.monedas.Seek(Value(mone), false)) currency.rate = NumberField(t.monedas, "MVALOR");
  return currency;
}

bool IsDebitKind(const std::string& kind) {
  return TextMatches(kind, "FA") || TextMatches(kind, "ND") || TextMatches(kind, "T") ||
         TextMatches(kind, "L");
}

bool TakesInstalments(const std::string& kind) {
  return TextMatches(kind, "FA") || TextMatches(kind, "T") || TextMatches(kind, "L");
}

// The filters of the statement on the current document.
bool DocumentCounts(RunContext& run, StatementTables& t) {
  WorkArea& f = t.facturas;
  if (TextMatches(TextField(f, "FSTATE"), "N")) return false;
  const std::string payment = TextField(f, "FPAGO");
  if (TextMatches(payment, "E") || TextMatches(payment, "P")) return false;
  const std::string branch = TextField(f, "FCOD").substr(0, 2);
  const std::string& company = t.filter.company;
  const bool company_seen = !t.filter.by_company || xbase::AllTrim(company).empty() ||
                            company == business::kAllCompanies ||
                            TextMatches(business::GetEmpFromSuc(run, branch), company);
  if (!company_seen) return false;
  if (!business::CheckSucEmp(run, branch) && !t.filter.by_point_of_sale) return false;
  return business::CheckHidePv(run, branch, TextField(f, "FNUM").substr(0, 4));
}

// One document's amounts, converted into the customer's currency and rounded to cents.
class Converter {
 public:
  Converter(const CustomerCurrency& currency, bool document_in_dollars)
      : currency_(currency), document_currency_(document_in_dollars ? "D" : "P") {}
  double operator()(double amount) const {
    return xbase::RoundHalfAway(
        business::Money(amount, document_currency_, currency_.rate, currency_.in_dollars), 2);
  }

 private:
  const CustomerCurrency& currency_;
  std::string document_currency_;
};

// Paid instalments ("E") of a document, by `CFAC`+`CSTATE`.
double PaidInstalments(StatementTables& t, const std::string& code, const Converter& convert) {
  double sum = 0;
  if (!t.cuotas.Seek(Value(code + "E"), false)) return 0;
  for (; !t.cuotas.Eof(); t.cuotas.Skip(1)) {
    if (TextField(t.cuotas, "CFAC") != code || !TextMatches(TextField(t.cuotas, "CSTATE"), "E")) {
      break;
    }
    sum += convert(NumberField(t.cuotas, "CVALOR"));
  }
  return sum;
}

// What was delivered against a credit note, by `CFAC`.
double CreditDeliveries(StatementTables& t, const std::string& code, const Converter& convert) {
  double sum = 0;
  if (!t.entrecre.Seek(Value(code), false)) return 0;
  for (; !t.entrecre.Eof() && TextField(t.entrecre, "CFAC") == code; t.entrecre.Skip(1)) {
    sum += convert(NumberField(t.entrecre, "CVALOR"));
  }
  return sum;
}

// One row of the work table; answers the row's amount, debit less credit.
double AppendStatementRow(StatementTables& t, const std::string& kind, double amount, double open,
                          double debit_extra, double credit_extra) {
  WorkArea& f = t.facturas;
  WorkArea& e = t.extracto;
  const bool debit = IsDebitKind(kind);
  const double debe = (debit ? amount : 0.0) + debit_extra;
  const double haber = (debit ? 0.0 : amount) + credit_extra;
  e.AppendBlank();
  e.FieldPut("EFECHA", f.FieldGet("FFECHA"));
  e.FieldPut("ECOMP", Value(kind));
  e.FieldPut("ETIPO", f.FieldGet("FTIPO"));
  e.FieldPut("ENUM", f.FieldGet("FNUM"));
  e.FieldPut("EPAG", f.FieldGet("FPAGO"));
  e.FieldPut("EVEN", f.FieldGet("FVEN"));
  e.FieldPut("EDEBE", Value(debe));
  e.FieldPut("EHABER", Value(haber));
  e.FieldPut("ESALCOM", Value(open));
  e.FieldPut("ECOD", f.FieldGet("FCOD"));
  return debe - haber;
}

// CREAEXTRA2 with the running balance: fills the work table with the documents of the range,
// each with the balance after it. The walk goes oldest first through the index on customer
// and date, so every document before the range (the opening balance) is read before the
// first row is written, and the rows are written in the order of the ascending date tag
// (equal dates in record order): the balance can be written with each row instead of by a
// second walk over the work table.
void CreaExtra2(RunContext& run, StatementTables& t, const std::string& customer,
                const CustomerCurrency& currency, Date from, Date to) {
  WorkArea& f = t.facturas;
  WorkArea& e = t.extracto;
  e.Zap();
  double balance = 0;
  f.Seek(Value(customer + std::string(kHistoryStart)), /*soft=*/true);
  for (; !f.Eof() && TextField(f, "FCLI") == customer; f.Skip(1)) {
    const Date date = f.FieldGet("FFECHA").date();
    const bool before = date < from;
    if (!before && date > to) break;  // the index holds the later documents after this one
    if (!DocumentCounts(run, t)) continue;
    const Converter convert(currency, TextMatches(TextField(f, "FDOLAR"), "S"));
    const std::string kind = TextField(f, "FCOMPRO");
    const std::string code = TextField(f, "FCOD");
    const double amount = convert(NumberField(f, "FTOTAL"));
    if (before) {
      balance += IsDebitKind(kind) ? amount - PaidInstalments(t, code, convert)
                                   : -(amount - CreditDeliveries(t, code, convert));
      balance = xbase::RoundHalfAway(balance, 2);
      continue;
    }
    const double paid = TakesInstalments(kind) ? PaidInstalments(t, code, convert) : 0;
    const double delivered = TextMatches(kind, "NC") ? CreditDeliveries(t, code, convert) : 0;
    balance = xbase::RoundHalfAway(
        balance +
            AppendStatementRow(t, kind, amount, convert(NumberField(f, "FSALDO")), delivered, paid),
        2);
    e.FieldPut("ESALDO", Value(balance));
  }
}

// The work table's two orders on the date, built once over the filled table.
void IndexWorkTable(WorkArea& extracto) {
  extracto.IndexOn({std::string(kAscendingTag), "EFECHA", "", false, false});
  extracto.IndexOn({std::string(kDescendingTag), "EFECHA", "", true, false});
}

// "0002" gives "2": the number a text of digits stands for, without leading zeros.
std::string PlainNumber(std::string_view digits) {
  return xbase::FormatNumberTrimmed(xbase::ParseDecimal(digits), kAnswerWidth, 0);
}

std::string IsoDate(const Value& value) {
  const std::string dtos = xbase::Dtos(value.is_date() ? value.date() : Date());
  return dtos.substr(0, 4) + "-" + dtos.substr(4, 2) + "-" + dtos.substr(6, 2) + "T08:30:00Z";
}

std::string StatementLine(WorkArea& e) {
  const std::string number = TextField(e, "ENUM");
  const double amount = NumberField(e, "EDEBE") - NumberField(e, "EHABER");
  const std::string document = TextField(e, "ECOMP") + " " + TextField(e, "ETIPO") + " " +
                               PlainNumber(number.substr(0, 4)) + "-" +
                               PlainNumber(number.size() > 4 ? number.substr(4, 8) : "");
  return "{\"Fecha\": \"" + IsoDate(e.FieldGet("EFECHA")) + "\", \"Documento\": \"" +
         json::JsonFormat(document) +
         "\", \"Importe\": " + json::JsonNumber(amount, kAnswerWidth, 2) +
         ", \"Saldo\": " + json::JsonNumber(NumberField(e, "ESALDO"), kAnswerWidth, 2) +
         ", \"CodFac\": \"" + sql::HbBase64(xbase::RTrim(TextField(e, "ECOD"))) + "\"}\r\n";
}

// Step 6: newest first.
std::string StatementLines(WorkArea& extracto) {
  std::string lines;
  extracto.OrdSetFocus(kDescendingTag);
  for (extracto.GoTop(); !extracto.Eof(); extracto.Skip(1)) lines += StatementLine(extracto);
  return lines;
}

}  // namespace

std::vector<xbase::FieldDefinition> StatementStructure(const xbase::DbfTable& facturas) {
  const auto width_of = [&](std::string_view field) {
    const std::optional<std::size_t> index = facturas.FieldIndex(field);
    if (!index) throw ReportTableError("Ventas\\Facturas has no field " + std::string(field));
    return static_cast<int>(facturas.fields()[*index].length);
  };
  return {{"EFECHA", 'D', 8, 0},
          {"ECOMP", 'C', width_of("FCOMPRO"), 0},
          {"ETIPO", 'C', width_of("FTIPO"), 0},
          {"ENUM", 'C', width_of("FNUM"), 0},
          {"EPAG", 'C', width_of("FPAGO"), 0},
          {"EVEN", 'C', width_of("FVEN"), 0},
          {"EDEBE", 'N', kAmountWidth, kAmountDecimals},
          {"EHABER", 'N', kAmountWidth, kAmountDecimals},
          {"ESALCOM", 'N', kAmountWidth, kAmountDecimals},
          {"ECOD", 'C', width_of("FCOD"), 0},
          {"ESALDO", 'N', kAmountWidth, kAmountDecimals}};
}

void ExtractoCliente(RunContext& run, const StatementRequest& request, std::string& answer) {
  const std::string entry_answer = answer;
  const Date from = json::JsonToDate(request.desde);
  const Date to = json::JsonToDate(request.hasta);
  ApplyReportScope(run, request.scope, kLogStatementBranch);
  std::optional<StatementTables> t;
  try {
    t.emplace(OpenStatementTables(run));
    answer.clear();
  } catch (const std::exception&) {
    run.Log(kLogStatementOpen);
    tables::Cerrar(run);
    return;
  }
  // An empty code, or one longer than the customer field, names no customer: no documents.
  bool filled = false;
  try {
    const std::optional<std::string> customer = StoredCode(t->facturas, "FCLI", request.codigo);
    if (customer) {
      const CustomerCurrency currency = FindCustomerCurrency(*t, request.codigo);
      CreaExtra2(run, *t, *customer, currency, from, to);
      IndexWorkTable(t->extracto);
      filled = true;
    }
  } catch (const std::exception&) {
    run.Log(kLogStatementFill);
    answer = entry_answer;
    tables::Cerrar(run);
    return;
  }
  if (filled) {
    try {
      answer = StatementLines(t->extracto);
    } catch (const std::exception&) {
      run.Log(kLogStatementRow);
      answer = entry_answer;
    }
  }
  tables::Cerrar(run);
}

}  // namespace morvento::reports
