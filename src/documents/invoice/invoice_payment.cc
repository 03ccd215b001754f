// The payment detail of a voucher: the cash payment rows of a cash sale (FACTUCON) and the
// instalments of a sale on account (CUOTAS), printed as the sale condition and plan lines.
#include <array>

#include "business/payment_types.h"
#include "documents/invoice/assembly_steps.h"
#include "documents/invoice/invoice_texts.h"
#include "documents/invoice/voucher_tables.h"
#include "tables/medavalore.h"
#include "xbase/core/text.h"

namespace morvento::documents::invoice {

namespace {

using xbase::Value;

// Each plan line holds at most this much of the instalment text.
constexpr std::size_t kPlanPiece = 160;

std::string Describe(tables::RunContext& run, std::string_view table, std::string_view order,
                     std::string_view field, const std::string& key, int length,
                     std::string_view folder) {
  const Value value = tables::MedaValorE(run, Value(table), Value(order), Value(field), Value(key),
                                         Value(length), Value(folder));
  return value.is_character() ? value.text() : std::string();
}

// The plan lines in order; a line past the third is not shown.
class PlanLines {
 public:
  explicit PlanLines(FeCompro& voucher)
      : lines_{&voucher.PlanPag1, &voucher.PlanPag2, &voucher.PlanPag3} {}
  void Add(const std::string& text) {
    if (next_ < lines_.size()) *lines_[next_++] = text;
  }

 private:
  std::array<std::string*, 3> lines_;
  std::size_t next_ = 0;
};

std::string PaymentLine(tables::RunContext& run, std::string_view type, const std::string& currency,
                        const std::string& description, double amount) {
  return "  " + business::TipoPlata2(run, type, currency, {}, description) + " " +
         PrintedNumber(amount);
}

}  // namespace

void ReadCashPayment(VoucherAssembly& v) {
  const auto rows = VoucherTable(v.run, "FACTUCON");
  if (!rows || !SeekKey(*rows, v.key)) return;
  const bool detailed = v.design != nullptr && Flag(*v.design, "PIMPDETPAG");
  PlanLines plan(v.doc.oCompro);
  double cash = 0, pending = 0;
  for (; !rows->Eof() && Text(*rows, "FCOD") == v.key; rows->Skip()) {
    const std::string type = Text(*rows, "FTIPO");
    const double amount = Number(*rows, "FIMPORTE");
    if (detailed) {
      if (type.starts_with("E")) {
        cash += amount;
      } else if (type.starts_with("P")) {
        pending += amount;
      } else {
        const std::string description =
            type.starts_with("R")
                ? Describe(v.run, "Planes", "UniCodi", "PDesc", Text(*rows, "FPLAN"), 50, "Health")
                : std::string();
        plan.Add(PaymentLine(v.run, type, Text(*rows, "FMONE"), description, amount));
      }
    } else if (type.starts_with("T")) {
      const std::string card =
          Describe(v.run, "Tarjetas", "TarCod", "TDes", Text(*rows, "FTARJ"), 30, "Caja");
      v.doc.oCompro.ConVen = "Tarjeta " + xbase::AllTrim(card);
    } else if (type.starts_with("C")) {
      v.doc.oCompro.ConVen = "Cheque Tercero";
    }
  }
  if (cash != 0) plan.Add(PaymentLine(v.run, "E", "     ", {}, cash));
  if (pending != 0) plan.Add(PaymentLine(v.run, "P", "     ", {}, pending));
}

void ReadInstalments(VoucherAssembly& v) {
  const auto instalments = VoucherTable(v.run, "CUOTAS");
  if (!instalments || !SeekKey(*instalments, v.key)) return;
  xbase::DateSettings short_dates = xbase::DateSettings::Process();
  short_dates.century = false;
  std::string text;
  int count = 0;
  for (; !instalments->Eof() && Text(*instalments, "CFAC") == v.key; instalments->Skip()) {
    ++count;
    const bool paid = Text(*instalments, "CSTATE").starts_with("E");
    text += paid ? "E " : xbase::PadLeft(std::to_string(count), 2, '0');
    text += " " + PrintedNumber(Number(*instalments, "CVALOR")) + " " +
            xbase::Dtoc(DateField(*instalments, "CFECHA"), short_dates) + ", ";
  }
  if (count <= 1) return;
  FeCompro& c = v.doc.oCompro;
  std::string* lines[] = {&c.PlanPag1, &c.PlanPag2, &c.PlanPag3};
  for (std::size_t i = 0; i < 3; ++i) {
    const std::size_t from = i * kPlanPiece;
    const std::string piece = from < text.size() ? text.substr(from, kPlanPiece) : std::string();
    *lines[i] = xbase::AllTrim(piece).empty() ? std::string() : piece;
  }
}

}  // namespace morvento::documents::invoice
