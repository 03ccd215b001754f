// The item lines and the foot of every page of the electronic invoice: transport subtotal,
// totals of the last page, legends, seller and user, purchase order, the design's legends and
// the installation's custom lines.
#include <cmath>
#include <string>

#include "documents/invoice/fe_pdf.h"
#include "documents/invoice/invoice_texts.h"
#include "xbase/core/number_format.h"
#include "xbase/core/text.h"

namespace morvento::documents::invoice {

using xbase::operator""_cp1252;

namespace {

// Totals above this bound print in smaller type, and the grand total moves left.
constexpr double kHugeTotal = 999999999;
// A purchase order equal to this blank number is treated like an empty one and not printed.
constexpr std::string_view kEmptyPurchaseOrder = "0000-0000000";

bool LetterAOrM(std::string_view letter) { return letter == "A" || letter == "M"; }

// A start past the end gives an empty string. A count beyond the end is clamped by substr.
std::string Cut(std::string_view text, std::size_t from, std::size_t count) {
  if (from >= text.size()) return {};
  return std::string(text.substr(from, count));
}

}  // namespace

// Legend items print only their description and take no item number. Other items get the next
// number padded to three digits, for example 7 becomes "007".
void TFEPdf::DrawItem(const FeItem& item, double y, CopyState& state) {
  pdf::TPDFDoc& d = *doc_;
  // When the VAT-inclusive column is shown, r is 70 and every shifted column moves that far left.
  const double r = Shift();
  d.SetFont("Helvetica", 0, 8);
  if (!item.Leyenda) {
    d.TextOut(xbase::PadLeft(std::to_string(state.item_number), 3, '0'), 19, y);
    ++state.item_number;
  }
  d.TextOut(item.Descrip, 35, y);
  if (item.Leyenda) return;
  // Debit notes have neither discount nor rate columns, matching the column band.
  if (!IsDebitNote()) {
    // A discount is printed only when it is negative.
    if (item.Descu < 0) d.TextOut(xbase::FormatNumberComma(item.Descu, 6, 2), 319 - r, y);
    d.TextOut(xbase::FormatNumberComma(item.Alicuota, 5, 1), 348 - r, y);
  }
  const int quantity_decimals = item.ArNoFrac ? 0 : 3;
  if (item.CantiAux != 0) {
    d.TextOut(PrintedNumber(item.CantiAux, quantity_decimals),
              FECorrectNumber(item.CantiAux, 390 - r), y);
  }
  d.TextOut(PrintedNumber(item.Cantidad, quantity_decimals),
            FECorrectNumber(item.Cantidad, 430 - r), y);
  const int deci = oParams.DeciItem;
  // A unit price above 99999999 starts further right, at 500 instead of 485.
  const double unit_x = item.Unitario > 99999999 ? 500 - r : 485 - r;
  d.TextOut(PrintedNumber(item.Unitario, deci), FECorrectNumber(item.Unitario, unit_x, deci), y);
  if (item.NoGra > 0) {
    d.SetFont("Helvetica", 1, 7);
    d.TextOut(PrintedNumber(item.NoGra, deci), FECorrectNumber(item.NoGra, 518 - r, deci), y);
    d.SetFont("Helvetica", 0, 8);
  }
  // The rounded subtotal is both printed and added to the transport. This keeps the transport
  // equal to the sum of the lines as shown.
  const double subtotal = xbase::RoundHalfAway(item.SubTotal, 2);
  d.TextOut(PrintedNumber(subtotal), FECorrectNumber(subtotal, 559 - r), y);
  if (r > 0) {
    // The VAT is multiplied by the quantity. For example, subtotal 100, VAT 10.5 and quantity 2
    // give 121.
    const double with_vat = xbase::RoundHalfAway(item.SubTotal + item.IvaItem * item.Cantidad, 2);
    d.TextOut(PrintedNumber(with_vat), FECorrectNumber(with_vat, 559), y);
  }
  // The transport adds what the lines show, so it agrees with them to the cent.
  state.page_subtotal += subtotal;
}

// Every page gets the totals rule, legends, seller and custom lines. Only pages that are not last
// get the transport, 10 points below the next free line. Only the last page gets the totals.
void TFEPdf::DrawPageFooter(const CopyState& state, bool last_page, double y) {
  pdf::TPDFDoc& d = *doc_;
  if (!last_page) {
    d.SetFont("Times", 2, 12);
    d.TextOut("Subtotal Pagina/Transporte " + xbase::FormatNumber(state.page_subtotal, 12, 2), 370,
              y + 10);
    d.SetFont("Helvetica", 1, 9);
  }
  if (!oParams.lSinRecu) {
    d.LineTo(18, 640, 577, 640);
    d.LineTo(500, 640, 500, 680);
  }
  if (last_page) DrawTotals();
  DrawLegendsAndSeller();
  DrawCustomLines();
}

void TFEPdf::DrawTotals() {
  pdf::TPDFDoc& d = *doc_;
  const FeTotales& t = oTotales;
  const bool a_or_m = LetterAOrM(oCompro.Tipo);
  const bool debit_note = IsDebitNote();
  struct Column {
    std::string label;
    double amount;
    double advance;
    bool shown;
  };
  // Columns are placed left to right from x 20. A hidden or zero column is skipped without
  // advancing. For example, with only Neto21 at 100 and Iva21 at 21, the labels fall at 20 and 85.
  // The letter-B subtotal appears only when a perception exists and shows Total minus both
  // perceptions.
  const Column columns[] = {
      {"SubT 21,00 %", t.Neto21, 65, a_or_m},
      {"IVA 21,00 %", t.Iva21, 60, a_or_m},
      {"SubT 10,50 %", t.Neto105, 65, a_or_m},
      {"IVA 10,50 %", t.Iva105, 60, a_or_m},
      {"SubT 27,00 %", t.Neto27, 65, a_or_m},
      {"IVA 27,00 %", t.Iva27, 60, a_or_m},
      {"Exento", t.Exento, 60, a_or_m},
      {debit_note ? "No Grav" : "Imp Int", t.ImpInt, 60, a_or_m},
      {"SubTotal ", t.Total - t.Percep - t.OtPercep, 80,
       oCompro.Tipo == "B" && (t.Percep != 0 || t.OtPercep != 0)},
      {"Ot. Percep", t.OtPercep, 55, true},
      {t.ProvPer + xbase::PadLeft(xbase::FormatNumberComma(t.PorcPer, 5, 2), 5) + "%", t.Percep, 55,
       true},
      {"Percep.IVA", t.PercepIva, 55, true},
  };
  const bool huge = t.Total > kHugeTotal;
  double x = 20;
  for (const Column& column : columns) {
    if (!column.shown || column.amount == 0) continue;
    d.SetFont("Helvetica", 1, 9);
    d.TextOut(column.label, x, 655);
    d.SetFont("Helvetica", 0, huge ? 7 : 10);
    d.TextOut(PrintedNumber(column.amount), x, 668);
    x += column.advance;
  }
  // Letters A and M addressed to a customer whose VAT condition starts with "M" carry the
  // small-taxpayer credit legend.
  if (a_or_m && oCliente.IVA.starts_with("M")) {
    d.SetFont("Helvetica", 0, 7);
    d.TextOut(
        "El crédito fiscal, sólo podrá ser computado a efectos del Régimen de Sostenimiento e "
        "Inclusión Fiscal para Pequeños Contribuyentes (Ley Nº 27.618)"_cp1252,
        20, 678);
  }
  if (t.Total != 0) {
    d.SetFont("Helvetica", 1, 11);
    // The currency symbol is cut to three characters. Without a symbol, the label reads "($)".
    d.TextOut(HasCurrencySymbol() ? "TOTAL " + Cut(oCompro.MSYM, 0, 3) : "TOTAL ($)", 512, 655);
    // The font shrinks as the total grows, in steps at 9999999 and at the huge bound.
    if (t.Total > kHugeTotal) {
      d.SetFont("Helvetica", 1, 9);
    } else if (t.Total > 9999999) {
      d.SetFont("Helvetica", 1, 11);
    } else {
      d.SetFont("Helvetica", 0, 12);
    }
    d.TextOut(PrintedNumber(t.Total), t.Total > 99999999 ? 505 : 510, 670);
  }
  d.SetFont("Helvetica", 0, 9);
  if (!oCompro.Financiero.empty()) d.TextOut(oCompro.Financiero, 25, 635);
}

void TFEPdf::DrawLegendsAndSeller() {
  pdf::TPDFDoc& d = *doc_;
  if (!oParams.lSinRecu) {
    d.LineTo(18, 682, 577, 682);
    d.LineTo(18, 682, 18, 731);
    d.LineTo(577, 682, 577, 738);
    d.LineTo(95, 738, 577, 738);
  }
  d.SetFont("Times", 2, 12);
  d.TextOut(oCompro.Ley1, 25, 700);
  d.TextOut(oCompro.Ley2, 25, 715);
  // A points plan, when present, replaces the third legend.
  d.TextOut(oCompro.PlanPuntos.empty() ? oCompro.Ley3 : oCompro.PlanPuntos, 25, 730);
  // Seller and user are each cut to 26 characters. The font is set back to Times italic 12 for the
  // purchase order line.
  if (!oParams.NoVend) {
    d.SetFont("Times", 2, 8);
    d.TextOut("Vendedor ", 400, 725);
    d.TextOut(Cut(oCompro.Vendedor, 0, 26), 440, 725);
    d.TextOut("Usuario ", 400, 735);
    d.TextOut(Cut(oCompro.Usuario, 0, 26), 440, 735);
    d.SetFont("Times", 2, 12);
  }
  if (!oCompro.NumOC.empty() && oCompro.NumOC != kEmptyPurchaseOrder) {
    d.TextOut(std::string("Orden de Compra Nº: "_cp1252) + oCompro.NumOC, 25, 735);
  }
  if (!oParams.lSinRecu) {
    d.LineTo(95, 740, 577, 740);
    d.LineTo(95, 740, 95, 770);
    d.LineTo(577, 740, 577, 770);
    d.LineTo(95, 770, 577, 770);
  }
  d.SetFont("Helvetica", 2, 9.7);
  d.TextOut(oParams.Ley1, 96, 752);
  d.TextOut(oParams.Ley2, 96, 765);
}

void TFEPdf::DrawCustomLines() {
  if (!evaluate_line) return;
  pdf::TPDFDoc& d = *doc_;
  // The seller name handed to expressions is Vendedor from its sixth character on, up to 150
  // characters.
  const CustomLineValues values{Cut(oCompro.Vendedor, 5, 150), oCompro.FAcopio, oTotales.Total,
                                oCompro.Fecha};
  for (const CustomLine& line : custom_lines) {
    // An empty branch or point of sale matches every one. A set value must equal this document's
    // SUC or PV.
    if (!line.branch.empty() && line.branch != branch) continue;
    if (!line.point_of_sale.empty() && line.point_of_sale != point_of_sale) continue;
    if (xbase::AllTrim(line.expression).empty()) continue;
    const std::optional<std::string> text = evaluate_line(line, values);
    if (!text) continue;
    // The font changes only when the line gives a size: bold italic when bold, otherwise italic.
    // With size 0 the line uses whatever font was last set.
    if (line.font_size > 0) d.SetFont("Helvetica", line.bold ? 3 : 2, line.font_size);
    d.TextOut(*text, line.left, line.top);
  }
}

}  // namespace morvento::documents::invoice
