// The top of every page of the electronic invoice: pictures, authorisation, frame and letter
// box, title and number, issuer, customer, sale condition, reference numbers, column band.
#include <string>

#include "documents/invoice/fe_pdf.h"
#include "documents/invoice/invoice_texts.h"
#include "xbase/core/text.h"

namespace morvento::documents::invoice {

using xbase::operator""_cp1252;

namespace {

// Fixed pictures of the installation, in its working folder.
constexpr std::string_view kAuthorityLogo = "KMX\\LogoAfip.jpg";
// Drawn at the foot of every page, whether or not the voucher is authorised.
constexpr std::string_view kMakerLogo = "KMX\\LogoFen.jpg";

// A start past the end gives an empty string. A count beyond the end is clamped by substr.
std::string Cut(std::string_view text, std::size_t from, std::size_t count) {
  if (from >= text.size()) return {};
  return std::string(text.substr(from, count));
}

// These three voucher codes switch the sale condition to the bank transfer block with CBU and
// payment due date.
bool IsCreditInvoice(std::string_view code) {
  return code == "201" || code == "206" || code == "211";
}

}  // namespace

// Order matters only through the shared font and colour state: each part sets what it needs before
// drawing.
void TFEPdf::DrawPageHeader(const CopyState& state) {
  DrawPictures();
  DrawAuthorisation();
  DrawFrameAndTitle(state);
  DrawIssuer();
  DrawCustomer();
  DrawSaleCondition();
  DrawReferenceNumbers();
}

// A full-page design covers the whole page, which is why the item frame picture and the logos are
// left out for it. The tiled background is a grid of 7 by 9 tiles, each 97 by 96 points, starting
// 14 points above the page top. An empty file name draws nothing.
void TFEPdf::DrawPictures() {
  const BackgroundKind background = oParams.FondoTipo;
  if (background == BackgroundKind::kFullPageDesign) {
    Picture(0, 0, 595, 820, oParams.FondoFile);
  } else if (background == BackgroundKind::kTiled) {
    for (int col = 1; col <= 7; ++col) {
      for (int row = 1; row <= 9; ++row) {
        Picture(97.0 * (col - 1), 96.0 * (row - 1) - 14, 97, 96, oParams.FondoFile);
      }
    }
  } else if (background == BackgroundKind::kFull) {
    Picture(0, 0, 595, 772, oParams.FondoFile);
  }
  const bool design_page = background == BackgroundKind::kFullPageDesign;
  if (!design_page && oParams.Item) Picture(20, 256, 555, 380, oParams.ItemFile);
  // The authority logo and the QR picture appear only on an authorised voucher. qr_picture_ is
  // empty when Generate could not make the picture.
  if (!cCAE.empty()) Picture(95, 775, 93, 24, kAuthorityLogo);
  if (!cCAE.empty() && !qr_picture_.empty()) doc_->DrawPicture(18, 738, 70, 70, qr_picture_);
  Picture(365, 775, 71, 33, kMakerLogo);
  if (!design_page && oParams.LogoTipo == LogoKind::kSmallLogo) {
    Picture(20, 49.5, 252, 66, oParams.LogoFile);
  }
  if (!design_page && oParams.LogoTipo == LogoKind::kLargeLogo) {
    Picture(20, 49.5, 252, 129, oParams.LogoFile);
  }
}

// The maker text is printed on every page in its own colours, and the colour is reset to black
// before any early return. The authorisation block follows only when cCAE is set, with CAEA labels
// for an advance code.
void TFEPdf::DrawAuthorisation() {
  pdf::TPDFDoc& d = *doc_;
  d.SetFont("Helvetica", 3, 8);
  if (!cCAE.empty()) {
    d.SetRGB(0, 0, 0);
    d.TextOut("Comprobante Autorizado", 95, 807);
  }
  d.SetRGB(74, 0, 0);
  d.TextOut("Comprobante Electrónico generado por:"_cp1252, 200, 790);
  d.SetRGB(0, 0, 153);
  d.TextOut(addresses.maker_web, 210, 800);
  d.SetRGB(0, 0, 0);
  if (cCAE.empty()) return;
  d.SetFont("Times", 1, 12);
  if (lCAEA) {
    d.TextOut("CAEA N°:"_cp1252, 438, 785);
    d.TextOut("Vto. de CAEA:", 438, 800);
  } else {
    d.TextOut("CAE N°:"_cp1252, 443, 785);
    d.TextOut("Vto. de CAE:", 443, 800);
  }
  d.SetFont("Times", 0, 12);
  d.TextOut(cCAE, 493, 785);
  // A due date equal to the issue date is printed as the issue date plus 10 days. For example, an
  // issue date of the 5th gives the 15th.
  const xbase::Date due = cVtoCAE == oCompro.Fecha ? oCompro.Fecha.AddDays(10) : cVtoCAE;
  d.TextOut(DateText(due), 517, 800);
}

void TFEPdf::DrawFrameAndTitle(const CopyState& state) {
  pdf::TPDFDoc& d = *doc_;
  // lSinRecu suppresses every frame line. Only the texts are drawn then.
  if (!oParams.lSinRecu) {
    d.SetLineWidth(0.8);
    d.LineTo(18, 29, 577, 29);
    d.LineTo(18, 29, 18, 690);
    d.LineTo(577, 29, 577, 680);
    d.LineTo(18, 680, 577, 680);
    d.SetLineWidth(0.5);
    d.LineTo(18, 47.5, 577, 47.5);
    d.SetFont("Times", 1, 12);
  }
  // A copy number of 3 or more is always titled TRIPLICADO.
  if (state.copy == 1) {
    d.TextOut("ORIGINAL", 266, 42);
  } else if (state.copy == 2) {
    d.TextOut("DUPLICADO", 260, 42);
  } else {
    d.TextOut("TRIPLICADO", 258, 42);
  }
  if (!oParams.lSinRecu) {
    d.LineTo(274, 49, 321, 49);
    d.LineTo(274, 49, 274, 86.5);
    d.LineTo(321, 49, 321, 86.5);
    d.LineTo(274, 86.5, 321, 86.5);
  }
  d.SetFont("Times", 1, 26);
  d.TextOut(oCompro.Tipo, 289, 71);
  d.SetFont("Times", 0, 8);
  // An explicit voucher code takes precedence over the one derived from kind and letter.
  const std::string code =
      oCompro.TipoCbte.empty() ? FEDaCodigo(oCompro.Compro, oCompro.Tipo) : oCompro.TipoCbte;
  d.TextOut("COD. " + code, 283, 83);
  if (!oParams.lSinRecu) {
    d.LineTo(297.5, 86.5, 297.5, 181);
    d.LineTo(18, 181, 577, 181);
  }
  const bool design_page = oParams.FondoTipo == BackgroundKind::kFullPageDesign;
  if (!design_page && oParams.LogoTipo == LogoKind::kTradeNameTexts) {
    d.SetFont("Helvetica", 1, 15);
    d.TextOut(oParams.FantaTex1, 30, 95);
    d.TextOut(oParams.FantaTex2, 30, 107);
  }
  // The title comes from the voucher code when it names one, otherwise from the kind. Codes of 200
  // and above add the MiPyME line at a fixed place.
  std::string title = GetComproFromTipo(oCompro.TipoCbte);
  if (title.empty()) title = FEDaCompro(oCompro.Compro);
  if (NumericValueOf(oCompro.TipoCbte) < 200) {
    d.SetFont("Times", 1, 14);
    d.TextOut(title, FEDaComproX(oCompro.Compro), 75);
  } else {
    d.SetFont("Times", 1, 13);
    d.TextOut(title, 325, 68);
    d.TextOut("MiPyMEs (FCE)", 325, 83);
  }
  d.SetFont("Times", 1, 10);
  d.TextOut("Compr. Nro:", 355, 102);
  // The page count appears only when a copy spans more than one page. pages_per_copy_ is set by
  // Generate before drawing.
  if (pages_per_copy_ > 1) {
    d.TextOut(std::string("Página "_cp1252) + std::to_string(state.page) + " de " +
                  std::to_string(pages_per_copy_),
              400, 88);
  }
  // The number is padded to 12 characters and printed as 4 plus 8, for example "000300001234"
  // becomes "0003-00001234".
  const std::string number = xbase::PadRight(oCompro.Numero, 12);
  d.TextOut(number.substr(0, 4) + "-" + number.substr(4, 8), 430, 102);
  d.TextOut("Fecha de Emisión:"_cp1252, 355, 117);
  d.TextOut(DateText(oCompro.Fecha), 440, 117);
}

void TFEPdf::DrawIssuer() {
  pdf::TPDFDoc& d = *doc_;
  d.SetFont("Times", 1, 10);
  d.TextOut("Cond. IVA:", 335, 137);
  d.TextOut("CUIT:", 335, 150);
  d.TextOut("Ingresos Brutos:", 335, 163);
  d.TextOut("Fecha de Inicio de Actividades:", 335, 176);
  d.TextOut(FEDaIva(oEnca.IVA), 400, 137);
  d.SetFont("Times", 0, 10);
  d.TextOut(oEnca.CUIT, 380, 150);
  d.TextOut(oEnca.IngBru, 420, 163);
  d.TextOut(DateText(oParams.Inicio), 480, 176);
  // With a full-page design or a large logo, the left issuer block is omitted, since the picture
  // is expected to carry it.
  if (oParams.FondoTipo == BackgroundKind::kFullPageDesign ||
      oParams.LogoTipo == LogoKind::kLargeLogo) {
    return;
  }
  d.SetFont("Times", 1, 10);
  d.TextOut("Razón Social:"_cp1252, 25, 125);
  d.TextOut("Domicilio Comercial:", 25, 150);
  d.TextOut("Tel:", 25, 175);
  d.SetFont("Times", 0, 10);
  const std::string name = xbase::AllTrim(oEnca.RaSo);
  // A trimmed name of up to 45 characters fits on one line. A longer one is split at 45, with the
  // second line taking up to 100 characters.
  if (name.size() < 46) {
    d.TextOut(oEnca.RaSo, 90, 125);
  } else {
    d.TextOut(Cut(oEnca.RaSo, 0, 45), 90, 125);
    d.TextOut(Cut(oEnca.RaSo, 45, 100), 90, 135);
  }
  d.TextOut(xbase::AllTrim(oEnca.Dom) + " (" + xbase::AllTrim(oEnca.CP) + ") ", 120, 150);
  d.TextOut(oEnca.Loc, 25, 162);
  d.TextOut(oEnca.Tele, 45, 175);
  d.TextOut(oEnca.Mail, 135, 175);
}

void TFEPdf::DrawCustomer() {
  pdf::TPDFDoc& d = *doc_;
  d.SetFont("Times", 1, 10);
  d.TextOut("Señor(es):"_cp1252, 25, 200);
  d.TextOut("Domicilio:", 280, 200);
  d.TextOut(oCliente.NomIn, 25, 225);
  d.TextOut("Condición frente al IVA:"_cp1252, 218, 225);
  const std::string& code = oCliente.Codigo;
  // Only the last five characters of a longer customer code are shown, for example "CL000123"
  // gives "00123".
  const std::string short_code = code.size() > 5 ? code.substr(code.size() - 5) : code;
  // A name over 25 characters is split at 24 onto two lines, with the phone moved down. These
  // lines are drawn before the regular font is set, so they stay in bold.
  if (oCliente.RaSo.size() > 25) {
    d.TextOut(short_code + " " + Cut(oCliente.RaSo, 0, 24), 75, 193);
    d.TextOut(Cut(oCliente.RaSo, 24, 26), 75, 203);
    d.TextOut(oCliente.Telefono, 75, 213);
    d.SetFont("Times", 0, 10);
  } else {
    d.SetFont("Times", 0, 10);
    d.TextOut(short_code + " " + oCliente.RaSo, 75, 200);
    d.TextOut(oCliente.Telefono, 75, 210);
  }
  d.TextOut(oCliente.Dom + " (" + oCliente.CP + ") ", 330, 200);
  d.TextOut(oCliente.Loc, 330, 210);
  // A DNI, when present, is shown instead of the CUIT.
  d.TextOut(oCliente.DNI.empty() ? oCliente.Cuit : oCliente.DNI, 60, 225);
  d.TextOut(FEDaIva(oCliente.IVA), 330, 225);
  if (!oParams.lSinRecu) d.LineTo(18, 235, 577, 235);
}

// There are three cases: credit invoices show transfer terms; a payment plan shows the condition
// and the plan lines; anything else shows the form of payment with an optional due date.
void TFEPdf::DrawSaleCondition() {
  pdf::TPDFDoc& d = *doc_;
  if (IsCreditInvoice(oCompro.TipoCbte)) {
    d.SetFont("Times", 1, 9);
    d.TextOut("Condición Vta: "_cp1252, 25, 243);
    d.TextOut("CBU Emisor: ", 25, 253);
    d.TextOut("Vto para Pago: ", 190, 248);
    d.SetFont("Times", 0, 9);
    d.TextOut("Transferencia Bancaria", 85, 243);
    d.TextOut(oCompro.CBU, 85, 253);
    d.TextOut(DateText(oCompro.Vencimiento), 250, 248);
  } else if (!oCompro.PlanPag1.empty()) {
    d.SetFont("Times", 1, 10);
    d.TextOut(oCompro.ConVen, 25, 248);
    if (!oParams.PagoEnItem) {
      d.SetFont("Times", 0, 7);
      d.TextOut(oCompro.PlanPag1, 105, 241);
      d.TextOut(oCompro.PlanPag2, 105, 247);
      d.TextOut(oCompro.PlanPag3, 105, 253);
      d.SetFont("Times", 0, 10);
    } else {
      d.SetFont("Times", 0, 10);
      // With PagoEnItem the plan lines go to the foot of the item area, which is why LinesPerPage
      // drops to 25. PlanAlaDerecha moves them to x 380.
      const double x = oParams.PlanAlaDerecha ? 380 : 20;
      d.TextOut(oCompro.PlanPag1, x, 615);
      d.TextOut(oCompro.PlanPag2, x, 625);
      d.TextOut(oCompro.PlanPag3, x, 635);
    }
  } else {
    d.SetFont("Times", 1, 10);
    d.TextOut("Forma de Pago:", 25, 248);
    d.SetFont("Times", 0, 10);
    if (oCompro.Vencimiento.empty()) {
      d.TextOut(oCompro.ConVen, 100, 248);
    } else {
      d.TextOut(xbase::AllTrim(oCompro.ConVen) + " Vto: " + DateText(oCompro.Vencimiento), 100,
                248);
    }
  }
}

// A reference list on the condition band: one line when short, two in smaller type, three in
// the smallest. Order numbers are cut at fixed places; delivery notes at their commas.
void TFEPdf::DrawSplitText(std::string_view text, double x, bool split_at_commas) {
  // Under 18 characters the text takes one line at the current font. Longer texts switch to a
  // smaller font, which the caller resets afterwards.
  pdf::TPDFDoc& d = *doc_;
  if (text.size() < 18) {
    d.TextOut(text, x, 248);
    return;
  }
  // Fixed cuts: under 37 characters, two 17-character pieces starting at 0 and 18. Otherwise three
  // 26-character pieces starting at 0, 27 and 56.
  if (!split_at_commas) {
    if (text.size() < 37) {
      d.SetFont("Times", 0, 9);
      d.TextOut(Cut(text, 0, 17), x, 244);
      d.TextOut(Cut(text, 18, 17), x, 252);
    } else {
      d.SetFont("Times", 0, 7);
      d.TextOut(Cut(text, 0, 26), x, 241);
      d.TextOut(Cut(text, 27, 26), x, 247);
      d.TextOut(Cut(text, 56, 26), x, 253);
    }
    return;
  }
  // The last comma within `width` characters from `from`; without one, the whole width.
  const auto cut_at_comma = [&](std::size_t from, std::size_t width) {
    const std::string piece = Cut(text, from, width);
    const std::size_t comma = piece.rfind(',');
    return comma == std::string::npos || piece.size() < width ? piece.size() : comma;
  };
  if (text.size() < 50) {
    d.SetFont("Times", 0, 9);
    // For example, "0001-00000001,0001-00000002" has its last comma within 25 characters at 13, so
    // the first line is "0001-00000001".
    const std::size_t first = cut_at_comma(0, 25);
    d.TextOut(Cut(text, 0, first), x, 244);
    // The comma at the cut is skipped so that the second line does not start with it.
    const std::size_t rest = first < text.size() && text[first] == ',' ? first + 1 : first;
    d.TextOut(Cut(text, rest, 25), x, 252);
    return;
  }
  d.SetFont("Times", 0, 7);
  const std::size_t first = cut_at_comma(0, 30);
  d.TextOut(Cut(text, 0, first), x, 241);
  const std::size_t second_start = first < text.size() && text[first] == ',' ? first + 1 : first;
  const std::size_t second = cut_at_comma(second_start, 30);
  d.TextOut(Cut(text, second_start, second), x, 247);
  // The third line starts after the second piece, skips a comma there, and takes the rest of the
  // text uncut.
  std::size_t third = second_start + second;
  if (third < text.size() && text[third] == ',') ++third;
  d.TextOut(Cut(text, third, std::string::npos), x, 253);
}

void TFEPdf::DrawReferenceNumbers() {
  pdf::TPDFDoc& d = *doc_;
  // The order number appears unless NoNumPed is set.
  if (!oParams.NoNumPed && !oCompro.NumPedi.empty()) {
    d.SetFont("Times", 1, 10);
    d.TextOut("Pedido:", 300, 248);
    d.SetFont("Times", 0, 10);
    DrawSplitText(oCompro.NumPedi, 340, /*split_at_commas=*/false);
  }
  // Credit notes show the invoices they refer to and never delivery notes. An empty list draws
  // nothing more.
  if (oCompro.Compro.starts_with("NC")) {
    if (oCompro.NumNC.empty()) return;
    d.SetFont("Times", 1, 10);
    d.TextOut("Facturas:", 420, 248);
    d.SetFont("Times", 0, 10);
    DrawSplitText(oCompro.NumNC, 470, /*split_at_commas=*/false);
    d.SetFont("Times", 0, 10);
    return;
  }
  // Delivery notes are trimmed before the length tests of DrawSplitText and split at their commas.
  const std::string notes = xbase::AllTrim(oCompro.NumRemi);
  if (oParams.NoNumRem || notes.empty()) return;
  d.SetFont("Times", 1, 10);
  d.TextOut("Remito:", 430, 248);
  d.SetFont("Times", 0, 10);
  DrawSplitText(notes, 470, /*split_at_commas=*/true);
  d.SetFont("Times", 0, 10);
}

void TFEPdf::DrawColumnBand() {
  pdf::TPDFDoc& d = *doc_;
  const double r = Shift();
  if (!oParams.lSinRecu) {
    // An 18-point grey line over y 265 fills the band between the rules at 255 and 274. The line
    // colour and width are then restored for the dividers.
    d.SetLineWidth(1);
    d.LineTo(18, 255, 577, 255);
    d.SetLineWidth(0.5);
    d.SetRGBLine(204, 204, 204);
    d.SetLineWidth(18);
    d.LineTo(18.5, 265, 576.2, 265);
    d.SetLineWidth(0.5);
    d.SetRGBLine(0, 0, 0);
    d.LineTo(18, 274, 577, 274);
    // The dividers follow the column shift. When shifted, an extra divider at 530 bounds the
    // VAT-inclusive column.
    for (double x : {33.0, 313 - r, 343 - r, 372 - r, 412 - r, 453 - r, 530 - r}) {
      d.LineTo(x, 255, x, 274);
    }
    if (r > 0) d.LineTo(530, 255, 530, 274);
  }
  d.SetFont("Helvetica", 1, 8);
  d.TextOut("Ítm"_cp1252, 19, 268);
  d.TextOut("Descripción"_cp1252, 35, 268);
  if (!IsDebitNote()) {
    d.TextOut("Bon %", 316 - r, 268);
    d.TextOut("Alic %", 346 - r, 268);
  }
  d.TextOut("Auxiliar", 380 - r, 268);
  d.TextOut("Cantidad", 415 - r, 268);
  // Price columns are titled with the first three characters of the currency symbol, or "($)"
  // without one. This matches ApplyCurrency's division of the amounts.
  if (HasCurrencySymbol()) {
    const std::string symbol = Cut(oCompro.MSYM, 0, 3);
    d.TextOut("Unit " + symbol, 463 - r, 268);
    d.TextOut("SubTot " + symbol, 531 - r, 268);
  } else {
    d.TextOut("Unit ($)", 467 - r, 268);
    d.TextOut("SubTot ($)", 535 - r, 268);
  }
  d.TextOut("Imp Int", 500 - r, 268);
  if (r > 0) d.TextOut("Sub C/Iva", 532, 268);
  d.SetFont("Helvetica", 0, 8);
}

}  // namespace morvento::documents::invoice
