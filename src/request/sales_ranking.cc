/*
 * Ranks the articles and customers of a date range by amount sold and answers the ten largest of
 * each. SalesCollector walks Ventas\Facturas in date order and filters each document with Counts.
 * It adds each kept document's signed total to its customer and its RenFac lines to their
 * articles, each in a Ranking that keeps codes in the order they were first met. The rankings are
 * written to the work tables ClieTop and ArtiTop and indexed there, and TopTen then reads each
 * table through its descending amount tag, so the indexing must come before TopTen.
 */
#include "request/sales_ranking.h"

#include <unordered_map>

#include "business/public_values.h"
#include "json/json_text.h"
#include "request/function_members.h"
#include "request/query_tables.h"
#include "tables/medavalore.h"
#include "xbase/core/text.h"

namespace morvento::request {

namespace {

using tables::RunContext;
using xbase::Value;
using xbase::WorkArea;

// A ranked article code must trim to exactly kCodeWidth characters, and names are padded to
// kNameWidth. kAmountWidth is both the numeric field width and the width the answer formats
// figures with.
constexpr int kCodeWidth = 7;   // ACod
constexpr int kNameWidth = 50;  // ARaso, ADes
constexpr int kAmountWidth = 18;
constexpr std::size_t kTopCount = 10;

// One ranked code with its figures, in the order codes were first met (the work table's
// record order).
struct Ranked {
  std::string code;
  std::string name;  // raw, cut to the work table's width; escaped when answered
  double quantity = 0;
  double amount = 0;
};

// index_ maps a code to its slot in entries_, so repeated codes add to one entry and entries_
// keeps first-met order.
class Ranking {
 public:
  // The entry of a code, made by `name_of` when the code is met for the first time.
  template <class NameOf>
  Ranked& Of(const std::string& code, NameOf name_of) {
    // try_emplace inserts only a new code, reserving the next slot: the first code gets slot 0,
    // and meeting it again returns slot 0, so name_of runs once per code.
    auto [it, added] = index_.try_emplace(code, entries_.size());
    if (added) entries_.push_back({code, xbase::PadRight(name_of(), kNameWidth)});
    return entries_[it->second];
  }
  const std::vector<Ranked>& entries() const { return entries_; }

 private:
  std::unordered_map<std::string, std::size_t> index_;
  std::vector<Ranked> entries_;
};

// The positions of the fields read per document and per line.
struct SalesFields {
  explicit SalesFields(WorkArea& facturas, WorkArea& renfac)
      : fcod(FieldIndex(facturas, "FCOD")),
        fnum(FieldIndex(facturas, "FNUM")),
        ffecha(FieldIndex(facturas, "FFECHA")),
        fstate(FieldIndex(facturas, "FSTATE")),
        fcompro(FieldIndex(facturas, "FCOMPRO")),
        fcli(FieldIndex(facturas, "FCLI")),
        ftotal(FieldIndex(facturas, "FTOTAL")),
        ftipo(FieldIndex(facturas, "FTIPO")),
        rfac(FieldIndex(renfac, "RFAC")),
        rpro(FieldIndex(renfac, "RPRO")),
        rcan(FieldIndex(renfac, "RCAN")),
        rpre(FieldIndex(renfac, "RPRE")),
        riva(FieldIndex(renfac, "RIVA")) {}
  std::size_t fcod, fnum, ffecha, fstate, fcompro, fcli, ftotal, ftipo;
  std::size_t rfac, rpro, rcan, rpre, riva;
};

// Asks MedaValorE for the named field of the code's record, in the given table and order,
// kNameWidth characters wide.
std::string LookUpName(RunContext& run, const char* table, const char* order, const char* field,
                       const std::string& code) {
  const Value name = tables::MedaValorE(run, Value(table), Value(order), Value(field), Value(code),
                                        Value(static_cast<double>(kNameWidth)), Value());
  // Any result that is not character text becomes an empty name.
  return name.is_character() ? name.text() : std::string();
}

// Lines that are no article sold: surcharges, bonuses, discounts, and codes of another length.
bool IsRankedArticle(const std::string& code) {
  // Codes are compared trimmed: " 1234567 " counts, while "12345" and "REC1234" do not.
  const std::string trimmed = xbase::AllTrim(code);
  return trimmed.size() == kCodeWidth && !trimmed.starts_with("REC") &&
         !trimmed.starts_with("BON") && !trimmed.starts_with("DES");
}

// Builds both rankings in one pass; it keeps references to the run and the two work areas, which
// must outlive it.
class SalesCollector {
 public:
  SalesCollector(RunContext& run, WorkArea& facturas, WorkArea& renfac)
      : run_(run), facturas_(facturas), renfac_(renfac), f_(facturas, renfac) {}

  // The documents of the range, in date order.
  void Collect(xbase::Date from, xbase::Date to) {
    // Both ends of the range and each record's FFECHA go through Dtos, so they are compared in the
    // same text form.
    ScanKeyRange(
        facturas_, xbase::Dtos(from), xbase::Dtos(to),
        [this] { return xbase::Dtos(facturas_.FieldGet(f_.ffecha).date()); },
        [this] {
          if (Counts()) AddDocument();
        });
  }

  const Ranking& articles() const { return articles_; }
  const Ranking& customers() const { return customers_; }

 private:
  // A document is dropped when its state matches "N" or its voucher matches "RE". Otherwise the
  // branch (the first two characters of FCOD) and the point of sale (the first four of FNUM) must
  // both pass the public checks.
  bool Counts() {
    if (xbase::TextMatches(TextAt(facturas_, f_.fstate), "N")) return false;
    if (xbase::TextMatches(TextAt(facturas_, f_.fcompro), "RE")) return false;
    const std::string branch = TextAt(facturas_, f_.fcod).substr(0, 2);
    return business::CheckSucEmp(run_, branch) &&
           business::CheckHidePv(run_, branch, TextAt(facturas_, f_.fnum).substr(0, 4));
  }

  // A counted document: its total to its customer, its lines to their articles.
  void AddDocument() {
    // A document matching "NC" subtracts: a total of 100 takes 100 off its customer, and its lines
    // take their quantities and amounts off their articles.
    const double sign = xbase::TextMatches(TextAt(facturas_, f_.fcompro), "NC") ? -1 : 1;
    const std::string customer = TextAt(facturas_, f_.fcli);
    Ranked& c = customers_.Of(
        customer, [&] { return LookUpName(run_, "Clientes", "CliCod", "CRaso", customer); });
    AddToAmount(c.amount, NumberAt(facturas_, f_.ftotal) * sign);
    const bool type_a = xbase::TextMatches(TextAt(facturas_, f_.ftipo), "A");
    const std::string code = TextAt(facturas_, f_.fcod);
    // The exact seek lands on the document's first line, and reading stops once RFAC differs from
    // the code. So only the RenFac lines that sit together with this code under the current order
    // are taken.
    for (renfac_.Seek(Value(code), /*soft=*/false);
         !renfac_.Eof() && TextAt(renfac_, f_.rfac) == code; renfac_.Skip(1)) {
      const std::string article = TextAt(renfac_, f_.rpro);
      if (!IsRankedArticle(article)) continue;
      Ranked& a = articles_.Of(
          article, [&] { return LookUpName(run_, "Articulo", "ArtCod", "ADes", article); });
      const double quantity = NumberAt(renfac_, f_.rcan);
      // On a type A document the line's VAT is added to the price: price 10, VAT 2.1 and quantity
      // 3 give 36.3, or 30 on any other type.
      const double price = NumberAt(renfac_, f_.rpre) + (type_a ? NumberAt(renfac_, f_.riva) : 0);
      AddToAmount(a.quantity, quantity * sign);
      AddToAmount(a.amount, price * quantity * sign);
    }
  }

  RunContext& run_;
  WorkArea& facturas_;
  WorkArea& renfac_;
  SalesFields f_;
  Ranking articles_;
  Ranking customers_;
};

// A work table of ranked codes: code, name, the figures; the descending amount tag ranks.
WorkArea& WriteWorkTable(RunContext& run, const char* alias, const char* name_field,
                         const Ranking& ranking, bool with_quantity) {
  // Each table has a code, a name and a closing AMON. Articles add the quantity ACAN, while
  // customers carry an ACUIT field that nothing here fills.
  std::vector<xbase::FieldDefinition> fields = {{"ACOD", 'C', kCodeWidth, 0},
                                                {name_field, 'C', kNameWidth, 0}};
  if (with_quantity) {
    fields.push_back({"ACAN", 'N', kAmountWidth, 3});
  } else {
    fields.push_back({"ACUIT", 'C', 15, 0});
  }
  fields.push_back({"AMON", 'N', kAmountWidth, 3});
  WorkArea& table = OpenWorkTable(run, alias, fields);
  for (const Ranked& r : ranking.entries()) {
    table.AppendBlank();
    table.FieldPut("ACOD", Value(r.code));
    table.FieldPut(name_field, Value(r.name));
    if (with_quantity) table.FieldPut("ACAN", Value(r.quantity));
    table.FieldPut("AMON", Value(r.amount));
  }
  table.Flush();
  return table;
}

// The first ten records in the descending amount order, each written by `entry`.
template <class Entry>
std::string TopTen(WorkArea& table, const char* amount_tag, Entry entry) {
  // The amount tag must already exist. With fewer than ten records the list ends at Eof, and an
  // empty table gives an empty list.
  table.OrdSetFocus(amount_tag);
  std::string list;
  std::size_t count = 0;
  for (table.GoTop(); !table.Eof() && count < kTopCount; table.Skip(1), ++count) {
    if (!list.empty()) list += ",";
    list += "{" + entry() + "}";
  }
  return list;
}

// Text is escaped for JSON; names are also trimmed, codes keep their padding.
std::string Text(WorkArea& table, const char* field, bool trimmed = false) {
  const std::string text = table.FieldGet(field).text();
  return json::JsonFormat(trimmed ? xbase::AllTrim(text) : text);
}

std::string Amount(WorkArea& table, const char* field) {
  return AnswerAmount(table.FieldGet(field).number(), kAmountWidth);
}

// The answer: each list's ten largest amounts.
std::string RankingAnswer(WorkArea& artitop, WorkArea& clietop) {
  const std::string articles = TopTen(artitop, "ArTopMon", [&] {
    return "\"Codigo\": \"" + Text(artitop, "ACOD") + "\", " + "\"Descripcion\": \"" +
           Text(artitop, "ADES", true) + "\", " + "\"Cantidad\": " + Amount(artitop, "ACAN") +
           ", " + "\"Monto\": " + Amount(artitop, "AMON");
  });
  const std::string customers = TopTen(clietop, "ClTopMon", [&] {
    return "\"Codigo\": \"" + Text(clietop, "ACOD") + "\", " + "\"RazonSocial\": \"" +
           Text(clietop, "ARASO", true) + "\", " + "\"Monto\": " + Amount(clietop, "AMON");
  });
  return "{\"result\": \"ok\", \"Articulos\" : [" + articles + "] ,\"Clientes\" : [" + customers +
         "] }\r\n";
}

void IndexRanking(WorkArea& table, const char* amount_tag, const char* code_tag) {
  // TopTen ranks by the descending AMON tag; the second tag is ascending on ACOD.
  table.IndexOn({amount_tag, "AMON", "", /*descending=*/true, false});
  table.IndexOn({code_tag, "ACOD", "", false, false});
}

}  // namespace

// Both dates are read before anything is opened. numemp must be present although its value is not
// used.
void RankinDeVentas(RequestState& state) {
  RunContext& run = state.run;
  const xbase::Date from = RequiredDate(state, "desde");
  const xbase::Date to = RequiredDate(state, "hasta");
  RequiredMember(state, "numemp");
  SetRunBranchPointAndUser(state);
  // Clientes and Articulo are not read directly here; they are opened in the orders CliCod and
  // ArtCod, the same orders LookUpName passes for names.
  OpenQueryTable(run, "Ventas\\Clientes", "CliCod");
  WorkArea& facturas = OpenQueryTable(run, "Ventas\\Facturas", "FacFec");
  // Facturas is scanned on FacFec, and RenFac is opened on Solofac, the order the per-document
  // line seek runs in.
  WorkArea& renfac = OpenQueryTable(run, "Ventas\\RenFac", "Solofac");
  OpenQueryTable(run, "Stock\\Articulo", "ArtCod");
  SalesCollector collector(run, facturas, renfac);
  collector.Collect(from, to);
  // Customers are ranked without quantities, articles with them.
  WorkArea& clietop = WriteWorkTable(run, "ClieTop", "ARASO", collector.customers(), false);
  IndexRanking(clietop, "ClTopMon", "ClTopCod");
  WorkArea& artitop = WriteWorkTable(run, "ArtiTop", "ADES", collector.articles(), true);
  IndexRanking(artitop, "ArTopMon", "ArTopCod");
  state.answer = RankingAnswer(artitop, clietop);
}

}  // namespace morvento::request
