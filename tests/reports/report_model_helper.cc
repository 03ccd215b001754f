/*
 * Recomputes the account statement and collections answers from records loaded into memory once by
 * the constructor. Statement and Collections filter facturas_ by date, state, kind and the scope's
 * branch and point of sale, then build one CRLF-ended JSON line per document. Every amount is
 * rounded to cents with llround before it is added, so sums stay exact integers. The free
 * functions format dates, cents and base64 the way the answers write them.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "report_model.h"

namespace morvento::testing {

namespace {

// An empty prefix always matches.
bool Begins(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// Only trailing blanks are removed; leading ones stay.
std::string RTrimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// VAL of a text of digits: leading blanks skipped, digits read up to the first other byte.
long long Val(const std::string& text) {
  // An all-blank text gives npos, the loop never runs and the value is 0. " 0012x" gives 12.
  std::size_t i = text.find_first_not_of(' ');
  long long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    value = value * 10 + (text[i] - '0');
  return value;
}

bool IsDebit(const std::string& kind) {
  // FA, ND and kinds beginning with T or L raise the customer's balance; every other kind, such as
  // NC or RE, lowers it.
  return Begins(kind, "FA") || Begins(kind, "ND") || Begins(kind, "T") || Begins(kind, "L");
}

// A company filter equal to this value is treated in Visible as no filter.
const std::string kAllCompanies = std::string("01") + std::string(6, '\xFE');

}  // namespace

std::string AnswerDate(xbase::Date date) {
  const xbase::CivilDate c = date.civil();
  char text[32];
  // The time is always "08:30:00Z"; only the date varies.
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT08:30:00Z", c.year, c.month, c.day);
  return text;
}

std::string CentsText(long long cents) {
  // The sign is written apart from the magnitude: -1230 gives "-12.30", and -5 gives "-0.05"
  // rather than losing its sign in the integer division.
  const long long magnitude = cents < 0 ? -cents : cents;
  char text[40];
  std::snprintf(text, sizeof text, "%s%lld.%02lld", cents < 0 ? "-" : "", magnitude / 100,
                magnitude % 100);
  return text;
}

std::string PlainBase64(const std::string& bytes) {
  static const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    // Up to three bytes are packed into 24 bits. Missing bytes stay zero and their characters
    // become '=', so "ab" gives "YWI=".
    unsigned int group = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) group |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) group |= static_cast<unsigned char>(bytes[i + 2]);
    out += kAlphabet[(group >> 18) & 63];
    out += kAlphabet[(group >> 12) & 63];
    out += i + 1 < bytes.size() ? kAlphabet[(group >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? kAlphabet[group & 63] : '=';
  }
  return out;
}

ReportModel::ReportModel(const DemoSite& site)
    : facturas_(site.Records("Ventas\\Facturas")),
      cuotas_(site.Records("Ventas\\Cuotas")),
      entrecre_(site.Records("Ventas\\EntreCre")),
      clientes_(site.Records("Ventas\\Clientes")),
      monedas_(site.Records("Caja\\Monedas")),
      sucursal_(site.Records("Principa\\Sucursal")) {
  const std::vector<Record> paramfac = site.Records("Ventas\\ParamFac");
  // Only the first ParamFac record is read, and the flag is false when the table is empty.
  pfilpv_ = !paramfac.empty() && paramfac.front()["PFILPV"].logical();
}

bool ReportModel::Visible(const Record& d, const ModelScope& s) const {
  const std::string branch = d.Text("FCOD").substr(0, 2);
  // The company filter applies only with by_company set and a company that is neither blank nor
  // kAllCompanies. A branch missing from Sucursal keeps eight blanks, which never begin with a
  // non-blank company, so such documents are hidden.
  if (s.by_company && RTrimmed(s.company) != "" && s.company != kAllCompanies) {
    std::string company(8, ' ');
    for (const Record& r : sucursal_) {
      if (!r.deleted && r.Text("SCOD") == branch) {
        company = r.Text("SEMP");
        break;
      }
    }
    if (!Begins(company, s.company)) return false;
  }
  // Branch "00" sees every branch. Any other branch sees only codes beginning with it, unless
  // pfilpv_ turns this check off.
  if (!Begins(s.suc, "00") && !Begins(branch, s.suc) && !pfilpv_) return false;
  const std::string point = d.Text("FNUM").substr(0, 4);
  // Point "5120" sees everything, and "0000" sees all but numbers starting "5120". Any other point
  // sees only its own, e.g. "0003" sees FNUM "0003…" only.
  return Begins(s.pv, "5120") || (Begins(s.pv, "0000") && !Begins(point, "5120")) ||
         Begins(point, s.pv);
}

long long ReportModel::Convert(double amount, bool document_in_dollars, bool customer_in_dollars,
                               double rate) const {
  double converted = amount;
  // The rate converts between the two currencies: 1000 owed in local money by a dollar customer at
  // rate 50 becomes 20.00, so 2000 cents.
  if (customer_in_dollars && !document_in_dollars) converted = amount / rate;
  if (!customer_in_dollars && document_in_dollars) converted = amount * rate;
  return std::llround(converted * 100);
}

std::vector<const Record*> ReportModel::DocumentsOf(const std::string& customer) const {
  std::vector<const Record*> documents;
  for (const Record& r : facturas_) {
    if (!r.deleted && r.Text("FCLI") == customer) documents.push_back(&r);
  }
  // stable_sort keeps table order among documents of the same date.
  std::stable_sort(documents.begin(), documents.end(), [](const Record* a, const Record* b) {
    return (*a)["FFECHA"].date() < (*b)["FFECHA"].date();
  });
  return documents;
}

std::string ReportModel::Statement(const std::string& codigo, xbase::Date from, xbase::Date to,
                                   const ModelScope& scope) const {
  std::string code = RTrimmed(codigo);
  // Blank codes and codes longer than seven characters give an empty answer. Shorter ones are
  // padded to seven with blanks, e.g. "851" becomes "851    ".
  if (code.find_first_not_of(' ') == std::string::npos || code.size() > 7) return "";
  code.resize(7, ' ');
  bool in_dollars = false;
  double rate = 1;
  // Only the first matching customer is used. A blank CMONE leaves the account local at rate 1; a
  // currency missing from Monedas marks it in dollars but keeps rate 1.
  for (const Record& c : clientes_) {
    if (c.deleted || c.Text("CCOD") != code) continue;
    const std::string currency = c.Text("CMONE");
    if (RTrimmed(currency).empty()) break;
    in_dollars = true;
    for (const Record& m : monedas_) {
      if (!m.deleted && m.Text("MCOD") == currency) {
        rate = m.Number("MVALOR");
        break;
      }
    }
    break;
  }
  // A zero or negative rate falls back to 1, so Convert never divides by zero.
  if (rate <= 0) rate = 1;
  struct Row {
    const Record* document;
    long long debit, credit, balance;
  };
  std::vector<Row> rows;
  long long opening = 0;
  for (const Record* d : DocumentsOf(code)) {
    const xbase::Date date = (*d)["FFECHA"].date();
    // Documents before `from` still count, into the opening balance; those after `to` are dropped.
    const bool before = date < from;
    if (!before && date > to) continue;
    // Cancelled documents, FPAGO "E" or "P", and documents outside the scope are skipped for the
    // opening balance too.
    if (Begins(d->Text("FSTATE"), "N") || Begins(d->Text("FPAGO"), "E") ||
        Begins(d->Text("FPAGO"), "P") || !Visible(*d, scope)) {
      continue;
    }
    const bool document_in_dollars = Begins(d->Text("FDOLAR"), "S");
    const auto convert = [&](double amount) {
      return Convert(amount, document_in_dollars, in_dollars, rate);
    };
    const std::string kind = d->Text("FCOMPRO");
    long long paid = 0, delivered = 0;
    for (const Record& q : cuotas_) {
      // Only quotas whose state begins with "E" count as paid, while every EntreCre entry counts
      // as delivered.
      if (!q.deleted && q.Text("CFAC") == d->Text("FCOD") && Begins(q.Text("CSTATE"), "E")) {
        paid += convert(q.Number("CVALOR"));
      }
    }
    for (const Record& e : entrecre_) {
      if (!e.deleted && e.Text("CFAC") == d->Text("FCOD")) delivered += convert(e.Number("CVALOR"));
    }
    const long long amount = convert(d->Number("FTOTAL"));
    if (before) {
      // A debit kind adds its amount less what was paid; any other kind subtracts its amount less
      // what was delivered. An FA of 100.00 with 30.00 paid adds 7000.
      opening += IsDebit(kind) ? amount - paid : -(amount - delivered);
      continue;
    }
    // The amount is a debit for debit kinds and a credit otherwise. FA, T and L also take their
    // payments as credit, and NC its deliveries as debit. An FA of 100.00 with 30.00 paid shows
    // Importe "70.00".
    Row row{d, IsDebit(kind) ? amount : 0, IsDebit(kind) ? 0 : amount, 0};
    if (Begins(kind, "FA") || Begins(kind, "T") || Begins(kind, "L")) row.credit += paid;
    if (Begins(kind, "NC")) row.debit += delivered;
    rows.push_back(row);
  }
  long long balance = opening;
  // Balances run oldest to newest from the opening balance. The lines are then written newest
  // first, so the first line carries the latest balance.
  for (Row& row : rows) row.balance = balance += row.debit - row.credit;
  std::string answer;
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
    const Record& d = *it->document;
    const std::string number = d.Text("FNUM");
    // Val drops the leading zeros of both number parts, so FNUM "000100001234" is written
    // "1-1234".
    answer += "{\"Fecha\": \"" + AnswerDate(d["FFECHA"].date()) + "\", \"Documento\": \"" +
              d.Text("FCOMPRO") + " " + d.Text("FTIPO") + " " +
              std::to_string(Val(number.substr(0, 4))) + "-" +
              std::to_string(Val(number.substr(4, 8))) +
              "\", \"Importe\": " + CentsText(it->debit - it->credit) +
              ", \"Saldo\": " + CentsText(it->balance) + ", \"CodFac\": \"" +
              PlainBase64(RTrimmed(d.Text("FCOD"))) + "\"}\r\n";
  }
  return answer;
}

std::string ReportModel::Collections(xbase::Date from, xbase::Date to,
                                     const ModelScope& scope) const {
  std::vector<const Record*> receipts;
  for (const Record& r : facturas_) {
    const xbase::Date date = r["FFECHA"].date();
    if (r.deleted || date < from || date > to) continue;
    // Only kinds beginning "RE" that are not cancelled are kept.
    if (Begins(r.Text("FSTATE"), "N") || !Begins(r.Text("FCOMPRO"), "RE")) continue;
    // Receipts whose FNUM holds "CI" right after the point of sale are excluded.
    if (r.Text("FNUM").substr(4, 2) == "CI") continue;
    const std::string branch = r.Text("FCOD").substr(0, 2);
    // Branch and point checks follow Visible, but without the company filter or pfilpv_.
    if (!Begins(scope.suc, "00") && !Begins(branch, scope.suc)) continue;
    const std::string point = r.Text("FNUM").substr(0, 4);
    if (!(Begins(scope.pv, "5120") || (Begins(scope.pv, "0000") && !Begins(point, "5120")) ||
          Begins(point, scope.pv))) {
      continue;
    }
    receipts.push_back(&r);
  }
  // Receipts are listed oldest first, unlike the statement.
  std::stable_sort(receipts.begin(), receipts.end(), [](const Record* a, const Record* b) {
    return (*a)["FFECHA"].date() < (*b)["FFECHA"].date();
  });
  std::string answer;
  for (const Record* r : receipts) {
    std::string name;
    for (const Record& c : clientes_) {
      if (!c.deleted && c.Text("CCOD") == r->Text("FCLI")) {
        name = c.Text("CRASO");
        break;
      }
    }
    std::string escaped;
    // Quotes and backslashes are escaped before padding, so the 50-character minimum counts the
    // escapes. Longer names are kept whole.
    for (char ch : name) {
      if (ch == '"' || ch == '\\') escaped += '\\';
      escaped += ch;
    }
    escaped.resize(std::max<std::size_t>(escaped.size(), 50), ' ');
    // FTOTAL is rounded to cents as stored, with no currency conversion.
    answer += "{\"Fecha\": \"" + AnswerDate((*r)["FFECHA"].date()) + "\", \"RasoCli\": \"" +
              escaped + "\", \"CodCli\": \"" + r->Text("FCLI") + "\", \"Documento\": \"RE-" +
              RTrimmed(r->Text("FNUM")) +
              "\", \"Importe\": " + CentsText(std::llround(r->Number("FTOTAL") * 100)) +
              ", \"CodRec\": \"" + PlainBase64(RTrimmed(r->Text("FCOD"))) + "\"}\r\n";
  }
  return answer;
}

std::string ReportModel::BusiestCustomer() const {
  std::map<std::string, int> count;
  // Every record counts, deleted ones and any kind included. On a tie max_element keeps the first,
  // which in map order is the smallest code.
  for (const Record& r : facturas_) ++count[r.Text("FCLI")];
  return std::max_element(count.begin(), count.end(),
                          [](const auto& a, const auto& b) { return a.second < b.second; })
      ->first;
}

std::string ReportModel::FirstDollarCustomerWithDocuments() const {
  for (const Record& c : clientes_) {
    // Customers are taken in Clientes order: CMONE "DOL" and a code comparing below "0000851" as
    // text. The first one with any record whose kind is not exactly "RE" is returned.
    if (RTrimmed(c.Text("CMONE")) != "DOL" || c.Text("CCOD") >= "0000851") continue;
    for (const Record& r : facturas_) {
      if (r.Text("FCLI") == c.Text("CCOD") && r.Text("FCOMPRO") != "RE") return c.Text("CCOD");
    }
  }
  // Empty when no customer qualifies.
  return "";
}

}  // namespace morvento::testing
