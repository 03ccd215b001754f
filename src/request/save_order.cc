/*
 * Stores a web cart as a customer order in the sales tables. GeneraPedidoNew reads the cart,
 * presets the refused answer and runs OrderWriter::Save. Save runs in a fixed order: Prepare opens
 * the tables, reads parameters, finds the customer, picks the document letter and point of sale,
 * and locates two ParamVen records; PriceLines builds the lines; InitCode takes every number at
 * once. Each line is then written with its movement, and the header last. Every append goes
 * through undo_, so a failed append, or a write the MySQL copy missed, takes the whole order back.
 */
#include "request/save_order.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "business/code_counter.h"
#include "business/pack_quantity.h"
#include "business/public_values.h"
#include "business/tax_rates.h"
#include "request/cart_answer.h"
#include "request/cart_request.h"
#include "request/cart_session.h"
#include "request/invoicing_point.h"
#include "request/order_numbering.h"
#include "request/order_pricing.h"
#include "request/written_records.h"
#include "tables/entrada.h"
#include "xbase/core/number_format.h"
#include "xbase/core/text.h"

namespace morvento::request {

namespace {

using xbase::Value;

constexpr std::string_view kOrderRefused = "Pedido no grabado: ";
constexpr std::string_view kWebSeller = "WEBULT";        // `PVen` of every web order
constexpr std::string_view kCellPhoneTime = "00:00:00";  // `PHoraCel`: the date carries no time
constexpr std::string_view kPreparation = "2";           // `PPrev`
constexpr std::string_view kIncoming = "I";              // `FIE` of a pending-order movement
// Decimals the per-unit VAT is rounded to before it goes into RIVA.
constexpr int kUnitDecimals = 5;

// One cart item as it will be written. quantity is the stock quantity after the pack conversion,
// multiplied by the weight for weighed articles.
struct OrderLine {
  std::string code;             // `RCod`
  std::string article;          // `RPro`
  double quantity = 0;          // `RCan`, `RHecho`: in the article's stock unit
  std::optional<double> units;  // `RCanAux`, `RRestoAux`: weighed articles kept by the unit
  LinePrice price;
  std::string group;  // `RRub`
};

// Carries one order between the steps of Save, its only public method. Prepare and PriceLines fill
// the members that the Write methods read.
class OrderWriter {
 public:
  OrderWriter(tables::RunContext& run, const CartRequest& cart)
      : run_(run), session_(run, cart), undo_(run) {}

  std::optional<CartAnswer> Save();

 private:
  // Logs the reason and returns false, so a step can end with return Refuse(...).
  bool Refuse(const std::string& reason) {
    run_.Log(std::string(kOrderRefused) + reason);
    return false;
  }
  bool OpenTables();
  bool Prepare();
  bool LocateCounters();
  void PriceLines();  // RESETNETO, then one priced line per item
  bool WriteLine(const OrderLine& line, const OrderNumbers& numbers, const std::string& movement);
  bool WriteMovement(const OrderLine& line, const OrderNumbers& numbers,
                     const std::string& movement);
  bool WriteHeader(const OrderNumbers& numbers);  // GRABAPEDI

  tables::RunContext& run_;
  CartSession session_;
  WrittenRecords undo_;
  // Filled by OpenTables; they are null until then, and every later step dereferences them.
  tables::MyDbfDataSet* paramven_ = nullptr;
  tables::MyDbfDataSet* lines_table_ = nullptr;
  tables::MyDbfDataSet* movements_ = nullptr;
  tables::MyDbfDataSet* headers_ = nullptr;
  CustomerFacts customer_;
  std::string company_vat_;
  std::string warehouse_;
  std::string online_id_;
  std::string point_of_sale_;  // `PEDPV`
  // Stays 'B' until Prepare asks DocumentLetter, from the company's and the customer's VAT values
  // and the date rule.
  char letter_ = 'B';
  double rate_ = 0;
  std::uint32_t branch_record_ = 0;
  std::uint32_t point_record_ = 0;
  std::vector<OrderLine> lines_;
  OrderTotals totals_;
};

bool OrderWriter::OpenTables() {
  paramven_ = session_.OpenDbf("Ventas\\ParamVen");
  lines_table_ = session_.OpenDbf("Ventas\\REnPed");
  movements_ = session_.OpenDbf("Ventas\\FicPenPe");
  headers_ = session_.OpenDbf("Ventas\\Pedidos");
  if (!paramven_ || !lines_table_ || !movements_ || !headers_ ||
      !session_.Open("Stock\\Articulo")) {
    return Refuse("una tabla no esta disponible");
  }
  lines_table_->OrdSetFocus("RenPed1");
  return true;
}

bool OrderWriter::Prepare() {
  if (!OpenTables()) return false;
  online_id_ = session_.Parameter("Comunica\\ParamOnL", "PID").text();
  company_vat_ = session_.Parameter("Principa\\Parametr", "PIVA").text();
  warehouse_ = session_.Parameter("Principa\\Parametr", "PDEP").text();
  std::optional<CustomerFacts> customer = session_.FindCustomer();
  if (!customer) return Refuse("cliente \"" + session_.cart().customer + "\" no encontrado");
  customer_ = *customer;
  rate_ = business::GetDgi(run_, session_.today()).iva1;
  Value change_date;
  // The rule applies only when the kMonoFacAName value can be read, is a date, and today is on or
  // after it; otherwise it stays off.
  const bool rule_in_force = run_.ReadValue(tables::kMonoFacAName, change_date) &&
                             change_date.is_date() &&
                             session_.today().julian() >= change_date.date().julian();
  letter_ = DocumentLetter(company_vat_, customer_.vat, rule_in_force);
  const std::string invoicing =
      xbase::AllTrim(ControlPvCliFac(run_, run_.suc, session_.cart().customer));
  // A four-character invoicing point for the customer wins, and anything else falls back to the
  // run's point: "0003" is used as is, a blank gives run_.pv.
  point_of_sale_ = invoicing.size() == 4 ? invoicing : run_.pv;
  // Must be set before LocateCounters, whose key expression SUC+PEDPV reads it.
  run_.SetValue("PEDPV", Value(point_of_sale_));
  // The movements are filed under today's parte and the shop's online id.
  business::Public(run_).parte = session_.parte();
  business::Public(run_).publicidonline = online_id_;
  return LocateCounters();
}

bool OrderWriter::LocateCounters() {
  // A zero record number means nothing was found, and either zero refuses the order.
  branch_record_ = LocateSalesRecord(*paramven_, "SUC+'0000'");
  point_record_ = LocateSalesRecord(*paramven_, "SUC+PEDPV");
  if (branch_record_ == 0) return Refuse("no hay parametros de la sucursal " + run_.suc);
  if (point_record_ == 0) {
    return Refuse("no hay parametros del punto de venta " + run_.suc + " " + point_of_sale_);
  }
  paramven_->GoTo(branch_record_);
  const std::string branch_warehouse = paramven_->Field("PDEPO").text();
  // The branch's PDEPO replaces the company warehouse only when it is not blank.
  if (!xbase::AllTrim(branch_warehouse).empty()) warehouse_ = branch_warehouse;
  return true;
}

void OrderWriter::PriceLines() {
  totals_ = OrderTotals{};
  // Codes start from a single blank, and each item takes the next one through Incremi, so line
  // codes follow cart order.
  std::string code = " ";
  for (const CartItem& item : session_.cart().items) {
    OrderLine line;
    line.article = item.code;
    line.quantity =
        business::TransBul(run_, item.code, item.quantity, business::PackDirection::kToPacks);
    const ArticleFacts facts = session_.LookUpArticle(item.code);
    line.group = facts.group;
    line.price = PriceLine(letter_, customer_.vat, item.price, rate_);
    code = business::Incremi(code);
    line.code = code;
    // Weighed articles with an auxiliary stock keep the pack count in units and take the weight as
    // quantity: 3 packs of weight 0.5 give units 3 and quantity 1.5.
    if (facts.auxiliary_stock && facts.weighed) {
      line.units = line.quantity;
      line.quantity *= facts.weight;
    }
    totals_.Add(line.price, line.quantity);
    lines_.push_back(std::move(line));
  }
}

bool OrderWriter::WriteLine(const OrderLine& line, const OrderNumbers& numbers,
                            const std::string& movement) {
  // undo_ records each appended record so that UndoAll can remove it if any later write of the
  // order fails.
  if (!undo_.Append(*lines_table_)) return Refuse("no se pudo agregar un renglon");
  tables::MyDbfDataSet& t = *lines_table_;
  t.Replace("RPED", Value(numbers.unique_code));
  t.Replace("RPRO", Value(line.article));
  // Only weighed lines fill the two auxiliary fields; RHECHO starts equal to RCAN.
  if (line.units) {
    t.Replace("RCANAUX", Value(*line.units));
    t.Replace("RRESTOAUX", Value(*line.units));
  }
  t.Replace("RCAN", Value(line.quantity));
  t.Replace("RHECHO", Value(line.quantity));
  t.Replace("RPRE", Value(line.price.unit_price));
  t.Replace("RNOGRA", Value(0.0));
  t.Replace("RREMI", Value("N"));
  t.Replace("RRUB", Value(line.group));
  t.Replace("RDEP", Value(warehouse_));
  t.Replace("RIVA", Value(xbase::RoundHalfAway(line.price.unit_vat, kUnitDecimals)));
  t.Replace("RDEVO", Value(false));
  t.Replace("RCOD", Value(line.code));
  // The line is unlocked before its movement is appended; a failed movement still removes this
  // line through undo_.
  t.UnLock();
  return WriteMovement(line, numbers, movement);
}

// The pending-order movement of a line, under the movement code the order took with its
// other numbers (so a lock that cannot be had mid-order never leaves half an order).
bool OrderWriter::WriteMovement(const OrderLine& line, const OrderNumbers& numbers,
                                const std::string& movement) {
  if (!undo_.Append(*movements_)) return Refuse("no se pudo agregar un movimiento");
  tables::MyDbfDataSet& t = *movements_;
  t.Replace("FPED", Value(numbers.unique_code));
  t.Replace("FCODREN", Value(line.code));
  t.Replace("FPRO", Value(line.article));
  t.Replace("FCAN", Value(line.quantity));
  t.Replace("FIE", Value(kIncoming));
  t.Replace("FCOMPRO", Value("  "));
  t.Replace("FFAC", Value(std::string(8, ' ')));
  t.Replace("FCODRENFAC", Value(" "));
  t.Replace("FDES", Value(std::string(30, ' ')));
  t.Replace("FPARTE", Value(session_.parte()));
  t.Replace("FCODMOV", Value(movement));
  t.Replace("FFECHA", Value(session_.today()));
  t.Replace("FHORA", Value(session_.time()));
  t.Replace("FIDOL", Value(online_id_));
  t.Replace("FUSER", Value(run_.user));
  t.UnLock();
  return true;
}

// Appended only after every line and movement, with the totals PriceLines summed. PTOTAL is
// rounded half away from zero to two decimals.
bool OrderWriter::WriteHeader(const OrderNumbers& numbers) {
  if (!undo_.Append(*headers_)) return Refuse("no se pudo agregar el encabezado");
  tables::MyDbfDataSet& t = *headers_;
  t.Replace("PCOD", Value(numbers.unique_code));
  t.Replace("PNUM", Value(numbers.number));
  t.Replace("PFECHA", Value(session_.today()));
  t.Replace("PENTRE", Value(session_.today()));
  t.Replace("PCLI", Value(session_.cart().customer));
  t.Replace("PPARTE", Value(session_.parte()));
  t.Replace("PSUC", Value(run_.suc));
  t.Replace("PPV", Value(point_of_sale_));
  t.Replace("PTOTAL", Value(xbase::RoundHalfAway(totals_.amount, 2)));
  t.Replace("PVEN", Value(kWebSeller));
  t.Replace("PTIPO", Value(std::string(1, letter_)));
  t.Replace("PIVA", Value(totals_.vat));
  t.Replace("PHORA", Value(session_.time()));
  t.Replace("PHORACEL", Value(kCellPhoneTime));
  t.Replace("PPREV", Value(kPreparation));
  t.Replace("PIDOL", Value(online_id_));
  t.UnLock();
  return true;
}

std::optional<CartAnswer> OrderWriter::Save() {
  // The order is saved only when the MySQL copy of its mirrored tables got every write: an
  // order answered as saved must be found by the readers of that copy too, and one answered
  // as refused is taken back whole, or the shop's second try would store it twice.
  const int gaps_before = run_.unmirrored_writes;
  // A failure here logs its reason before any record is appended or any number is taken.
  if (!Prepare()) return std::nullopt;
  PriceLines();
  std::optional<OrderNumbers> numbers =
      InitCode(run_, *paramven_, branch_record_, point_record_, point_of_sale_, lines_.size());
  if (!numbers) {
    Refuse("no se pudieron tomar los numeros del pedido");
    return std::nullopt;
  }
  bool written = true;
  // Stops at the first failed line, and the header is tried only when every line and movement was
  // written.
  for (std::size_t i = 0; i < lines_.size() && written; ++i) {
    written = WriteLine(lines_[i], *numbers, numbers->movement_codes[i]);
  }
  if (written) written = WriteHeader(*numbers);
  // A change in unmirrored_writes since the snapshot means some write of this order missed the
  // MySQL copy.
  if (written && run_.unmirrored_writes != gaps_before) {
    written = Refuse("no se pudo replicar en MySQL");
  }
  if (!written) {
    undo_.UndoAll();
    return std::nullopt;
  }
  // Keep leaves the records in place. The answered total is read back from the stored PTOTAL, so
  // it carries the same rounding, and is formatted with two decimals in a width of 16, trimmed.
  undo_.Keep();
  const double total = headers_->Field("PTOTAL").number();
  return CartAnswer{numbers->number, session_.cart().cart, customer_.name, customer_.email,
                    xbase::FormatNumberTrimmed(total, 16, 2)};
}

}  // namespace

void GeneraPedidoNew(RequestState& state) {
  tables::RunContext& run = state.run;
  // Set first, so every early return and any caught exception leave the refusal as the answer.
  state.answer = RefusedCartAnswer(CartKind::kOrder);
  const CartReading reading = ReadCart(*state.request);
  if (!reading.cart) {
    run.Log(std::string(kOrderRefused) + reading.refusal);
    return;
  }
  try {
    OrderWriter writer(run, *reading.cart);
    if (std::optional<CartAnswer> saved = writer.Save()) {
      state.answer = SavedCartAnswer(CartKind::kOrder, *saved);
    }
  } catch (const std::exception& error) {
    run.Log(std::string(kOrderRefused) + error.what());
  }
}

}  // namespace morvento::request
