// Sales documents of the demo installation: invoices, credit and debit notes and receipts with
// everything that hangs off them (lines, VAT totals, authorisations, instalments, delivery
// notes), and the smaller document tables (deposits, pending payments, cash movements).
#include <algorithm>
#include <cmath>
#include <map>

#include "business/code_counter.h"
#include "demo_data.h"
#include "demo_masters.h"
#include "demo_random.h"
#include "xbase/core/number_format.h"
#include "xbase/core/text.h"

namespace morvento::demo {
namespace {

using xbase::operator""_cp1252;
using xbase::Date;

// The reserved point of sale sees every document; the demo gives it a share of branch 00's.
constexpr std::string_view kHiddenPointOfSale = "5120";
// The code the request processor's "hashFac" test selects; one invoice carries it.
constexpr std::string_view kFixedTestCode = "97   !tF";
// The first unique code of each branch's sequence.
constexpr std::string_view kFirstCode = "   !  ";
// The XML element of the transfer account of a credit invoice; the account starts 47
// characters after the element's start.
constexpr std::string_view kCbuElement = "<ar:Id>2101</ar:Id>";
constexpr std::size_t kCbuOffset = 47;

struct Line {
  const DemoArticle* article = nullptr;
  double quantity = 0;
  double price = 0;  // RPRE: net for letter A, VAT included otherwise
  double vat = 0;    // RIVA per unit
};

struct Doc {
  Date date;
  int second = 0;  // time of day
  std::string branch, pv, kind, letter, payment, state = " ", seller;
  const DemoCustomer* customer = nullptr;
  std::vector<Line> lines;
  double net21 = 0, vat21 = 0, net105 = 0, vat105 = 0, total = 0;
  int credits = -1;                             // NC: the invoice it cancels
  std::vector<std::pair<int, double>> applied;  // RE: (invoice, amount)
  bool credit_invoice = false;
  std::string code, number;
};

// Rounds half away from zero at the given decimal place: Round(10.126, 2) scales to 1012.6, rounds
// to 1013 and gives 10.13.
double Round(double value, int decimals) {
  const double scale = std::pow(10.0, decimals);
  return std::round(value * scale) / scale;
}

// Zero-pads on the left to the width, as in Padded(42, 8) giving "00000042".
std::string Padded(long number, int width) {
  return xbase::PadLeft(std::to_string(number), static_cast<std::size_t>(width), '0');
}

std::string Parte(Date d) { return xbase::Dtos(d) + "0"; }

// Splits a second of the day into hours, minutes and seconds: 45296 gives "12:34:56".
std::string Clock(int second) {
  return Padded(second / 3600, 2) + ":" + Padded(second / 60 % 60, 2) + ":" +
         Padded(second % 60, 2);
}

// Branch 01 always uses point of sale 0003; branch 00 spreads its documents 50% to 0001, 30% to
// 0002 and 20% to the hidden one.
std::string PointOfSale(DemoRandom& random, const std::string& branch) {
  if (branch == "01") return "0003";
  const double roll = random.Unit();
  return roll < 0.5 ? "0001" : roll < 0.8 ? "0002" : std::string(kHiddenPointOfSale);
}

// Derives the per-unit price and VAT of a line from the article's VAT-inclusive price and adds the
// line to the document's running totals, which stay unrounded until FinishAmounts.
void AddLine(Doc& doc, const DemoArticle& article, double quantity) {
  Line line{&article, quantity, 0, 0};
  const double factor = 1 + article.vat_rate / 100;
  // With a gross price of 121 at 21%, the factor is 1.21 and the net is 100; at 10.5%, a gross of
  // 110.5 also gives 100.
  const double net = Round(article.gross_price / factor, 5);
  // Letter A lines carry the net price and a separate VAT (100 and 21 in the example); other
  // letters carry the gross price, with RIVA holding the VAT part already inside it.
  if (doc.letter == "A") {
    line.price = net;
    line.vat = Round(net * article.vat_rate / 100, 5);
  } else {
    line.price = article.gross_price;
    line.vat = Round(article.gross_price - net, 5);
  }
  const double line_net = net * quantity;
  // For letters other than A the VAT sum uses the unrounded gross minus net, so the document's VAT
  // total is not built from the five-decimal RIVA values.
  const double line_vat = (doc.letter == "A" ? line.vat : article.gross_price - net) * quantity;
  (article.vat_rate > 20 ? doc.net21 : doc.net105) += line_net;
  (article.vat_rate > 20 ? doc.vat21 : doc.vat105) += line_vat;
  // Both branches add the same VAT-inclusive amount per unit, 121 × quantity in the example.
  doc.total += (doc.letter == "A" ? line.price + line.vat : line.price) * quantity;
  doc.lines.push_back(line);
}

// Rounding only the finished sums keeps the per-line rounding from adding up across lines.
void FinishAmounts(Doc& doc) {
  doc.net21 = Round(doc.net21, 2);
  doc.vat21 = Round(doc.vat21, 2);
  doc.net105 = Round(doc.net105, 2);
  doc.vat105 = Round(doc.vat105, 2);
  doc.total = Round(doc.total, 2);
}

// Fills the fields shared by invoices and debit notes; the caller sets kind, payment and lines.
Doc NewDocument(DemoRandom& random, const DemoMasters& masters, Date date) {
  Doc doc;
  doc.date = date;
  // Times fall between 08:00 and 20:00 and later decide record order within a day.
  doc.second = random.Between(8 * 3600, 20 * 3600);
  doc.branch = random.Chance(0.7) ? "00" : "01";
  doc.pv = PointOfSale(random, doc.branch);
  // Squaring the roll pulls the index toward the front of the customer list; with 400 customers, a
  // roll of 0.5 gives index 100.
  const std::size_t heavy = static_cast<std::size_t>(std::pow(random.Unit(), 2) *
                                                     static_cast<double>(masters.customers.size()));
  doc.customer = &masters.customers[heavy];
  doc.seller = random.Pick(masters.sellers);
  doc.letter = doc.customer->vat == 'I' || doc.customer->vat == 'M' ? "A" : "B";
  return doc;
}

Doc NewInvoice(DemoRandom& random, const DemoMasters& masters, Date date) {
  Doc doc = NewDocument(random, masters, date);
  doc.kind = "FA";
  const double roll = random.Unit();
  // Consumers (condition C) always pay cash ("E"); others get E below a roll of 0.45, account
  // ("C") below 0.9, and "P" for the rest.
  doc.payment = doc.customer->vat == 'C' ? "E" : roll < 0.45 ? "E" : roll < 0.9 ? "C" : "P";
  // About 2% of invoices are marked "N", which later denies them receipts, credit notes and the
  // authorisation row.
  if (random.Chance(0.02)) doc.state = "N";
  const int lines = random.Between(1, 6);
  for (int i = 0; i < lines; ++i) {
    const DemoArticle& article = random.Pick(masters.articles);
    // Weighed articles get a quantity from 0.25 to 6.25 with three decimals; others get a whole
    // quantity.
    const double quantity = article.weighed ? Round(0.25 + random.Unit() * 6, 3)
                                            : static_cast<double>(random.Between(1, 24));
    AddLine(doc, article, quantity);
  }
  FinishAmounts(doc);
  doc.credit_invoice =
      doc.letter == "A" && doc.payment == "C" && doc.total > 150000 && doc.customer->vat == 'I';
  return doc;
}

// Starts from a copy of the invoice so branch, point of sale, customer, letter, payment and seller
// carry over, then clears the amounts and builds a single new line.
Doc CreditNote(DemoRandom& random, const std::vector<Doc>& docs, int invoice) {
  const Doc& original = docs[static_cast<std::size_t>(invoice)];
  Doc doc = original;
  doc.kind = "NC";
  doc.state = " ";
  doc.lines.clear();
  doc.applied.clear();
  doc.net21 = doc.vat21 = doc.net105 = doc.vat105 = doc.total = 0;
  doc.credit_invoice = false;
  doc.credits = invoice;
  // The date can land after kDemoLastDay; MakeDocuments drops such notes at the end.
  doc.date = original.date.AddDays(random.Between(1, 20));
  const Line& line = original.lines.front();
  // Credits the whole weighed quantity of the invoice's first line, or one unit of a counted
  // article.
  AddLine(doc, *line.article, line.article->weighed ? line.quantity : 1);
  FinishAmounts(doc);
  return doc;
}

// Debit notes have no lines: a total between 500 and 8500 is split as if it held 21% VAT, and the
// whole net later becomes the DebiDeta amount.
Doc DebitNote(DemoRandom& random, const DemoMasters& masters, Date date) {
  Doc doc = NewDocument(random, masters, date);
  doc.kind = "ND";
  doc.payment = "C";
  doc.total = Round(500 + random.Unit() * 8000, 2);
  doc.net21 = Round(doc.letter == "A" ? doc.total / 1.21 : doc.total / 1.21, 2);
  doc.vat21 = Round(doc.total - doc.net21, 2);
  return doc;
}

// Copies the invoice and applies either its full total or half of it (20% of the time) to that
// invoice alone.
Doc Receipt(DemoRandom& random, const std::vector<Doc>& docs, int invoice) {
  const Doc& original = docs[static_cast<std::size_t>(invoice)];
  Doc doc = original;
  doc.kind = "RE";
  // Letter "X" gives receipts their own numbering series per point of sale in Number.
  doc.letter = "X";
  doc.payment = " ";
  doc.state = random.Chance(0.02) ? "N" : " ";
  doc.lines.clear();
  doc.credit_invoice = false;
  doc.date = original.date.AddDays(random.Between(5, 60));
  doc.second = random.Between(9 * 3600, 18 * 3600);
  doc.total = random.Chance(0.8) ? original.total : Round(original.total / 2, 2);
  doc.applied = {{invoice, doc.total}};
  return doc;
}

// Builds all documents in generation order: first invoices and debit notes day by day, then
// receipts and credit notes appended behind them, each one pointing back to its invoice by index.
std::vector<Doc> MakeDocuments(DemoRandom& random, const DemoMasters& masters) {
  std::vector<Doc> docs;
  for (Date day = kDemoFirstDay; day.julian() <= kDemoLastDay.julian(); day = day.AddDays(1)) {
    if (day.julian() % 7 == 6) continue;  // Sundays: the Julian day number of a Sunday is 6 mod 7
    // Each working day gets Between(2, 7) documents, of which about 3% are debit notes.
    const int count = random.Between(2, 7);
    for (int i = 0; i < count; ++i) {
      if (random.Chance(0.03)) {
        docs.push_back(DebitNote(random, masters, day));
        continue;
      }
      docs.push_back(NewInvoice(random, masters, day));
    }
  }
  // The count is fixed before appending, so receipts and credit notes added in this loop are never
  // visited as invoices themselves.
  const int invoices = static_cast<int>(docs.size());
  for (int i = 0; i < invoices; ++i) {
    const Doc& d = docs[static_cast<std::size_t>(i)];
    // Debit notes and invoices marked "N" get neither receipts nor credit notes.
    if (d.kind != "FA" || d.state == "N") continue;
    // Only account invoices get receipts, three times in four; the push_back can reallocate docs,
    // so d is not used after it.
    if (d.payment == "C" && random.Chance(0.75)) docs.push_back(Receipt(random, docs, i));
    if (random.Chance(0.05)) docs.push_back(CreditNote(random, docs, i));
  }
  // Nothing after the last day of the history.
  std::erase_if(docs, [](const Doc& d) { return d.date.julian() > kDemoLastDay.julian(); });
  return docs;
}

// Record order is the order documents were made in: by day, then by time.
std::vector<int> ChronologicalOrder(const std::vector<Doc>& docs) {
  std::vector<int> order(docs.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  // stable_sort keeps generation order for documents sharing a day and a second.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    const Doc& x = docs[static_cast<std::size_t>(a)];
    const Doc& y = docs[static_cast<std::size_t>(b)];
    if (x.date.julian() != y.date.julian()) return x.date.julian() < y.date.julian();
    return x.second < y.second;
  });
  return order;
}

// Gives every document a unique code from a counter per branch and a number from a counter per
// point of sale, kind and letter, both advanced in chronological order.
void Number(DemoRandom& random, std::vector<Doc>& docs, const std::vector<int>& order) {
  std::map<std::string, std::string> codes;
  std::map<std::string, long> numbers;
  for (int i : order) {
    Doc& d = docs[static_cast<std::size_t>(i)];
    auto code = codes.try_emplace(d.branch, std::string(kFirstCode)).first;
    // The counter is advanced before use, so the stored value is always the last code handed out.
    code->second = business::Incremi(code->second);
    d.code = d.branch + code->second;
    // The random starting number is drawn on every call, even when the key already exists, so
    // removing or moving this draw changes every value drawn after it; with pv 0001, kind FA,
    // letter A and a start of 4321, the first number is "000100004322".
    auto number = numbers.try_emplace(d.pv + d.kind + d.letter, random.Between(1000, 9000)).first;
    d.number = d.pv + Padded(++number->second, 8);
  }
  // The last letter-A invoice of branch 00 takes the fixed test code.
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    Doc& d = docs[static_cast<std::size_t>(*it)];
    if (d.kind == "FA" && d.letter == "A" && d.branch == "00" && d.state != "N") {
      d.code = std::string(kFixedTestCode);
      break;
    }
  }
}

// Letter A gives 1 and other letters 6, plus 1 for debit notes and 2 for credit notes: an A credit
// note is "003" and a B invoice "006".
std::string AuthorityCode(const Doc& d) {
  if (d.credit_invoice) return "201";
  const int base = d.letter == "A" ? 1 : 6;
  const int offset = d.kind == "ND" ? 1 : d.kind == "NC" ? 2 : 0;
  return Padded(base + offset, 3);
}

// Writes the lines, the VAT totals and, unless the document is marked "N", the authorisation row
// of an invoice, debit note or credit note.
void AddInvoiceDetail(DemoRandom& random, const Doc& d, DemoRows& rows) {
  std::string line_code = " ";
  for (const Line& l : d.lines) {
    // Line codes restart at " " for each document and advance once per line.
    line_code = business::Incremi(line_code);
    rows.Append("Ventas\\RenFac")
        .Set("RFAC", d.code)
        .Set("RCOD", line_code)
        .Set("RPRO", l.article->code)
        .Set("RCAN", l.quantity)
        .Set("RPRE", l.price)
        .Set("RIVA", l.vat)
        .Set("RNOGRA", 0.0)
        .Set("RPORC", 0.0)
        .Set("RECUC", 0.0)
        .Set("RCANAUX", l.article->weighed ? std::ceil(l.quantity / 2) : 0.0)
        .Set("RSERVICE", false)
        .Set("RENTRENOW", false)
        .Set("RPEDI", false);
  }
  rows.Append("Ventas\\IvaVen")
      .Set("IFAC", d.code)
      .Set("INETOGRA", d.net21)
      .Set("IIVA1", d.vat21)
      .Set("INETOGRA3", d.net105)
      .Set("IIVA3", d.vat105)
      .Set("IBRUTO", d.total);
  if (d.state == "N") return;
  rows.Append("Ventas\\FECaeFac")
      .Set("FCOD", d.code)
      .Set("FESTADO", "A")
      .Set("FCAE", "7" + random.Digits(13))
      .Set("FCAEA", false)
      .Set("FHORA", Clock(d.second))
      .Set("FTIPOCBTE", AuthorityCode(d))
      .Set("FVTOCAE", d.date.AddDays(10));
}

// xml_code is shared across calls through the reference, so each credit invoice takes the next
// code of one sequence.
void AddCreditInvoiceXml(DemoRandom& random, const Doc& d, DemoRows& rows, std::string& xml_code) {
  xml_code = business::Incremi(xml_code);
  std::string xml = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<ar:Opcionales>" +
                    std::string(kCbuElement) + "\r\n";
  // The element is 19 characters and "<ar:Valor>" is 10, so 47 − 19 − 2 − 10 = 16 spaces are
  // added, and the account then starts at 19 + 2 + 16 + 10 = 47 characters after the element's
  // start.
  xml.append(kCbuOffset - std::string(kCbuElement).size() - 2 - std::string("<ar:Valor>").size(),
             ' ');
  xml += "<ar:Valor>" + ("0110" + random.Digits(18)) + "</ar:Valor>\r\n</ar:Opcionales>\r\n";
  rows.Append("Ventas\\FEXmlFac")
      .Set("FCOD", d.code)
      .Set("FTIPOCBTE", "201")
      .Set("FCODXML", xml_code);
  rows.Append("Ventas\\FEXml")
      .Set("FUNICODI", xml_code)
      .Set("FFECHA", d.date)
      .Set("FXMLSEND", xml)
      .Set("FXMLRECE", "<Resultado>A</Resultado>");
}

// Writes how an invoice is paid: instalments for account sales, a cash or card row for "E", a
// pending-payment pair for "P", and sometimes a legend row.
void AddPaymentDetail(DemoRandom& random, const DemoMasters& masters, const Doc& d,
                      DemoRows& rows) {
  if (d.payment == "C") {
    const int instalments = random.Between(1, 3);
    double left = d.total;
    for (int n = 1; n <= instalments; ++n) {
      // Every instalment but the last is an even share and the last takes the remainder, so 100 in
      // three instalments gives 33.33, 33.33 and 33.34, due 30, 60 and 90 days after the invoice.
      const double value = n == instalments ? Round(left, 2) : Round(d.total / instalments, 2);
      left -= value;
      rows.Append("Ventas\\Cuotas")
          .Set("CFAC", d.code)
          .Set("CNUM", n)
          .Set("CSTATE", random.Chance(0.1) ? "E" : " ")
          .Set("CFECHA", d.date.AddDays(30 * n))
          .Set("CVALOR", value);
    }
  } else if (d.payment == "E") {
    const bool card = random.Chance(0.3);
    rows.Append("Ventas\\FactuCon")
        .Set("FCOD", d.code)
        .Set("FTIPO", card ? "T" : "E")
        .Set("FTARJ", card ? random.Pick(masters.cards) : "")
        .Set("FIMPORTE", d.total);
  } else if (d.payment == "P") {
    // The pending-payment code is the document code with its third character replaced by "P",
    // keeping the two-character branch prefix.
    const std::string code = d.code.substr(0, 2) + "P" + d.code.substr(3);
    rows.Append("Ventas\\RegiPaPe")
        .Set("RCOD", code)
        .Set("RNUM", d.number)
        .Set("RFECHA", d.date)
        .Set("RPARTE", Parte(d.date))
        .Set("RSTATE", random.Chance(0.04) ? "N" : " ")
        .Set("RCLI", d.customer->code);
    rows.Append("Ventas\\PagoPen")
        .Set("FCOD", code)
        .Set("FTIPO", random.Chance(0.6) ? "A" : "P")
        .Set("FTOTAL", d.total);
  }
  if (random.Chance(0.1)) {
    rows.Append("Ventas\\LeyeFac")
        .Set("LFAC", d.code)
        .Set("LLEY1", "Gracias por su compra.")
        .Set("LLEY2", "Mercadería viaja por cuenta y riesgo del comprador."_cp1252)
        .Set("LCONVEN", d.payment == "C" ? "Cuenta Corriente 30 días"_cp1252 : "")
        .Set("LOCOM", "0001-" + random.Digits(8));
  }
}

// note_code is shared across all invoices, and the branch prefix keeps codes of different branches
// apart.
void AddDeliveryNotes(DemoRandom& random, const Doc& d, DemoRows& rows, std::string& note_code) {
  const int notes = random.Between(1, 2);
  for (int n = 0; n < notes; ++n) {
    note_code = business::Incremi(note_code);
    const std::string code = d.branch + note_code;
    // Notes of invoices dated before 2025 go to HisRemi and later ones to Remitos; both link to
    // the invoice through HisFacRe.
    const bool old = d.date.julian() < Date::FromCivil(2025, 1, 1).julian();
    rows.Append(old ? "Ventas\\HisRemi" : "Ventas\\Remitos")
        .Set("RCOD", code)
        .Set("RNUM", d.pv + Padded(random.Between(1, 99999), 8))
        .Set("RFECHA", d.date.AddDays(-random.Between(0, 5)))
        .Set("RCLI", d.customer->code);
    rows.Append("Ventas\\HisFacRe").Set("RFAC", d.code).Set("RREM", code);
  }
}

void AddReceiptDetail(DemoRandom& random, const DemoMasters& masters, const std::vector<Doc>& docs,
                      const Doc& d, DemoRows& rows) {
  // Listing "A" twice gives it two of the six entries; only "A" and "C" payments carry a bank.
  static constexpr std::string_view kKinds[] = {"P", "C", "A", "A", "T", "B"};
  // Receipts above 20000 are split 60/40 three times in ten, so 30000 becomes 18000 and 12000.
  const bool split = d.total > 20000 && random.Chance(0.3);
  const double first = split ? Round(d.total * 0.6, 2) : d.total;
  const double amounts[] = {first, Round(d.total - first, 2)};
  for (int n = 0; n < (split ? 2 : 1); ++n) {
    const std::string_view kind = random.Pick(kKinds);
    rows.Append("Cobranza\\Recibo")
        .Set("RCOD", d.code)
        .Set("RREN", Padded(n + 1, 3))
        .Set("RTIPO", kind)
        .Set("RBAN", kind == "A" || kind == "C" ? random.Pick(masters.banks) : "")
        .Set("RFECHA", d.date)
        .Set("RTOTAL", amounts[n]);
  }
  // Each applied pair names the invoice by index; its code is looked up here because codes exist
  // only after Number.
  for (const auto& [invoice, amount] : d.applied) {
    rows.Append("Cobranza\\ReciDeta")
        .Set("RCODREC", d.code)
        .Set("RCODFAC", docs[static_cast<std::size_t>(invoice)].code)
        .Set("RFECHA", d.date)
        .Set("RIMP", amount);
  }
  if (random.Chance(0.2)) {
    rows.Append("Cobranza\\ObseReci")
        .Set("OCOD", d.code)
        .Set("OOB1", "Pago recibido en mostrador.")
        .Set("OOB2", "Aplicado a la factura más antigua."_cp1252);
  }
}

void AddDocumentRow(const Doc& d, double balance, DemoRows& rows) {
  Row& row = rows.Append("Ventas\\Facturas");
  row.Set("FCOD", d.code).Set("FNUM", d.number).Set("FFECHA", d.date).Set("FPARTE", Parte(d.date));
  row.Set("FSTATE", d.state).Set("FCOMPRO", d.kind).Set("FTIPO", d.letter).Set("FPAGO", d.payment);
  row.Set("FCLI", d.customer->code).Set("FVEN", d.seller).Set("FNETO", d.net21 + d.net105);
  row.Set("FNOGRA", 0.0).Set("FTOTAL", d.total).Set("FSALDO", balance);
  row.Set("FDOLAR", d.customer->in_dollars ? "S" : "N").Set("FMONE", "").Set("FMONECTZ", 1.0);
  // The delivery address is used for customers who have one when the document's second is a
  // multiple of three.
  row.Set("FCODDIR", d.customer->has_delivery_address && d.second % 3 == 0 ? "001" : "");
  // FUSER alternates on the parity of the second, and only receipts leave FSTOCK false.
  row.Set("FUSER", d.second % 2 == 0 ? "01" : "02").Set("FSTOCK", d.kind != "RE");
  row.Set("FTER", false).Set("FHORA", Clock(d.second));
}

// Builds and numbers all documents, works out each one's open balance, then writes their rows in
// chronological order; every random draw here is made in this fixed order.
void AddDocuments(DemoRandom& random, const DemoMasters& masters, DemoRows& rows) {
  std::vector<Doc> docs = MakeDocuments(random, masters);
  const std::vector<int> order = ChronologicalOrder(docs);
  Number(random, docs, order);
  // Account invoices and debit notes start at their total; each receipt not marked "N" subtracts
  // its applied amounts from the invoices it names.
  std::vector<double> balance(docs.size(), 0);
  for (std::size_t i = 0; i < docs.size(); ++i) {
    const Doc& d = docs[i];
    if (d.payment == "C" && d.kind != "RE" && d.kind != "NC") balance[i] += d.total;
    if (d.kind != "RE" || d.state == "N") continue;
    for (const auto& [invoice, amount] : d.applied)
      balance[static_cast<std::size_t>(invoice)] -= amount;
  }
  // Both counters continue across all documents of the loop.
  std::string xml_code = "      !!", note_code = "   !  ";
  for (int i : order) {
    const Doc& d = docs[static_cast<std::size_t>(i)];
    AddDocumentRow(d, Round(balance[static_cast<std::size_t>(i)], 2), rows);
    // Receipts have no lines or VAT rows, only their own payment detail.
    if (d.kind == "RE") {
      AddReceiptDetail(random, masters, docs, d, rows);
      continue;
    }
    AddInvoiceDetail(random, d, rows);
    if (d.kind == "ND") {
      rows.Append("Ventas\\DebiDeta")
          .Set("DCODND", d.code)
          .Set("DNOGRA", 0.0)
          .Set("DDESC", "Intereses por pago fuera de término"_cp1252)
          .Set("DIMP", d.net21);
    }
    if (d.kind == "NC") {
      // credits is an index into docs, set only on credit notes.
      const std::string& invoice = docs[static_cast<std::size_t>(d.credits)].code;
      rows.Append("Ventas\\CrediFac").Set("CNC", d.code).Set("CFAC", invoice);
      rows.Append("Ventas\\EntreCre")
          .Set("CFAC", d.code)
          .Set("CFACAPL", invoice)
          .Set("CFECHA", d.date)
          .Set("CVALOR", d.total);
    }
    // Only invoices go on to payment detail, delivery notes and pending stock rows.
    if (d.kind != "FA") continue;
    if (d.credit_invoice) AddCreditInvoiceXml(random, d, rows, xml_code);
    AddPaymentDetail(random, masters, d, rows);
    if (random.Chance(0.1)) AddDeliveryNotes(random, d, rows, note_code);
    if (random.Chance(0.02)) {
      rows.Append("Ventas\\FicPenFa")
          .Set("FCOD", d.code)
          .Set("FPRO", d.lines.front().article->code)
          .Set("FCAN", d.lines.front().quantity);
    }
  }
}

}  // namespace

void AddDocumentRows(DemoRandom& random, const DemoMasters& masters, DemoRows& rows) {
  AddDocuments(random, masters, rows);
}

}  // namespace morvento::demo
