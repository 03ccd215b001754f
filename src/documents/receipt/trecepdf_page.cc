// The frame every page of a receipt carries: the header above the lines and the footer below.
#include <string>

#include "documents/receipt/trecepdf.h"
#include "xbase/core/text.h"

namespace morvento::documents::receipt {

namespace {

using xbase::operator""_cp1252;

// Copy 3 and every copy after it are labelled the same.
const char* CopyLabel(int copy) {
  if (copy == 1) return "ORIGINAL";
  if (copy == 2) return "DUPLICADO";
  return "TRIPLICADO";
}

// These positions follow CopyLabel's cases: the shorter label starts further right, and copies 3
// and above share 258.
double CopyLabelX(int copy) {
  if (copy == 1) return 266;
  if (copy == 2) return 260;
  return 258;
}

std::string TwoDigits(int n) { return xbase::PadLeft(std::to_string(n), 2, '0'); }

// A start past the end gives an empty piece instead of letting substr throw. Numero "12345678"
// prints as "1234-5678", and a Numero of "12" prints as "12-".
std::string Piece(std::string_view text, std::size_t from, std::size_t count) {
  return from < text.size() ? std::string(text.substr(from, count)) : std::string();
}

}  // namespace

// nPages is counted before drawing so that the page label shows the current page. Pictures come
// first, so the background lies under the frame and the text.
void TRecEPdf::HeaderRecE(int total_pages) {
  ++nPages;
  doc_->StartPage();
  DrawHeaderPictures();
  DrawFrameAndTitle(total_pages);
  DrawIssuer();
  DrawCustomer();
  DrawColumnBand();
}

// Only the signature is checked for existence before drawing; every other picture goes through
// Picture, which checks only that its name resolves.
void TRecEPdf::DrawHeaderPictures() {
  if (const auto signature = Resolved(kSignaturePicture);
      signature && env_.pdf.file_system->Exists(*signature)) {
    doc_->DrawPicture(391, 623, 182.4, 72, *signature);
  }
  if (oParams.FondoTipo == kTiledBackground) {
    // The tiled background is 7 columns by 9 rows of 97 by 96 point tiles, covering x 0 to 679 and
    // y -14 to 850, which is beyond the page on every side.
    for (int j = 1; j <= 7; ++j) {
      for (int k = 1; k <= 9; ++k)
        Picture(oParams.FondoFile, 97 * (j - 1), 96 * (k - 1) - 14, 97, 96);
    }
  } else if (oParams.FondoTipo == kFullBackground) {
    Picture(oParams.FondoFile, 0, 0, 595, 752);
  }
  if (oParams.Item) Picture(oParams.ItemFile, 20, 256, 555, 360);
  if (oParams.Foot) Picture(oParams.FootFile, 17, 790, 330, 33);
  Picture(kMakerLogo, 505, 790, 71, 33);
  // The three logo kinds share one corner and differ only in size, from 275 by 66 up to 555 by
  // 129.
  if (oParams.LogoTipo == kSmallLogo) Picture(oParams.LogoFile, 20, 29.5, 275, 66);
  if (oParams.LogoTipo == kLargeLogo) Picture(oParams.LogoFile, 20, 29.5, 275, 129);
  if (oParams.LogoTipo == kWideLogo) Picture(oParams.LogoFile, 20, 29.5, 555, 129);
}

// The outer frame spans x 18 to 577 and y 9 to 695. A vertical rule at 297.5 splits the header
// into a left and a right half down to the rule at 161.
void TRecEPdf::DrawFrameAndTitle(int total_pages) {
  doc_->SetRGBLine(0, 0, 0);
  doc_->SetFont("Helvetica", 3, 8);
  doc_->SetRGB(74, 0, 0);
  Text("Comprobante Electrónico generado por:"_cp1252, 350, 805);
  doc_->SetRGB(0, 0, 153);
  Text(kMakerAddress, 360, 815);
  doc_->SetRGBLine(0, 0, 0);

  doc_->SetLineWidth(0.8);
  doc_->LineTo(18, 9, 577, 9);
  doc_->LineTo(18, 9, 18, 695);
  doc_->LineTo(577, 9, 577, 695);
  doc_->LineTo(18, 695, 577, 695);
  doc_->SetLineWidth(0.5);
  doc_->LineTo(18, 27.5, 577, 27.5);

  doc_->SetFont("Times", 1, 12);
  Text(CopyLabel(copy_), CopyLabelX(copy_), 22);
  // The page label is drawn only when more than one page is expected.
  if (total_pages > 1) Text("Hoja " + TwoDigits(nPages) + "/" + TwoDigits(total_pages), 500, 22);
  doc_->LineTo(297.5, 29, 297.5, 161);
  doc_->LineTo(18, 161, 577, 161);

  // The two trade name lines are drawn only for these two logo kinds.
  if (oParams.LogoTipo == kTradeNameTexts || oParams.LogoTipo == kWideLogo) {
    doc_->SetFont("Helvetica", 1, 15);
    Text(oParams.FantaTex1, 30, 55);
    Text(oParams.FantaTex2, 30, 75);
  }
  doc_->SetFont("Times", 1, 14);
  Text("RECIBO", 350, 55);
  doc_->SetFont("Times", 1, 12);
  Text("Compr. Nro:", 345, 82);
  Text(Piece(oCompro.Numero, 0, 4) + "-" + Piece(oCompro.Numero, 4, 8), 420, 82);
}

// The right half (dates, CUIT, gross income) is always drawn; the left half with the issuer's
// name, address and VAT condition is drawn only when the logo is not the large one.
void TRecEPdf::DrawIssuer() {
  doc_->SetFont("Times", 1, 10);
  Text("Fecha de Emisión:"_cp1252, 345, 97);
  Text(DateText(oCompro.Fecha), 430, 97);
  Text("CUIT:", 335, 117);
  Text("Ingresos Brutos:", 335, 130);
  Text("Fecha de Inicio de Actividades:", 335, 143);
  doc_->SetFont("Times", 0, 10);
  Text(oEnca.CUIT, 380, 117);
  Text(oEnca.IngBru, 420, 130);
  Text(DateText(oParams.Inicio), 480, 143);
  if (oParams.LogoTipo == kLargeLogo) return;  // the large logo covers the issuer block
  doc_->SetFont("Times", 1, 10);
  Text("Razón Social:"_cp1252, 25, 105);
  Text("Domicilio Comercial:", 25, 130);
  Text("Condición frente al IVA:"_cp1252, 25, 155);
  Text(FEDaIva(oEnca.IVA), 140, 155);
  doc_->SetFont("Times", 0, 10);
  Text(oEnca.RaSo, 90, 105);
  // Address, postal code and locality are trimmed, so "Av. 1 " with "1000" prints as "Av. 1 (1000)
  // ".
  Text(xbase::AllTrim(oEnca.Dom) + " (" + xbase::AllTrim(oEnca.CP) + ") ", 120, 130);
  Text(xbase::AllTrim(oEnca.Loc), 25, 142);
}

void TRecEPdf::DrawCustomer() {
  doc_->SetFont("Times", 1, 10);
  Text("Señor(es):"_cp1252, 25, 178);
  Text("e-mail:", 25, 192);
  Text("Domicilio:", 280, 178);
  Text("CUIT:", 25, 207);
  Text("Condición frente al IVA:"_cp1252, 280, 207);
  doc_->SetFont("Times", 0, 10);
  // A long name takes two lines: 45 characters, then up to 75 more.
  if (xbase::AllTrim(oClie.RaSo).size() < 46) {
    Text(oClie.RaSo, 75, 178);
  } else {
    Text(Piece(oClie.RaSo, 0, 45), 75, 170);
    Text(Piece(oClie.RaSo, 45, 75), 90, 180);
  }
  Text(oClie.Mail, 70, 192);
  Text(oClie.Dom + " (" + oClie.CP + ") ", 330, 178);
  Text(oClie.Loc, 330, 190);
  Text(oClie.Cuit, 60, 207);
  Text(FEDaIva(oClie.IVA), 390, 207);
}

void TRecEPdf::DrawColumnBand() {
  doc_->LineTo(18, 215, 577, 215);
  doc_->SetFont("Times", 1, 10);
  Text(oCompro.SpecialLine, 25, 228);
  doc_->SetFont("Times", 1, 8);
  Text("Usuario ", 400, 228);
  doc_->SetFont("Times", 0, 8);
  Text(Piece(oCompro.Usuario, 0, 26), 440, 228);

  doc_->SetLineWidth(1);
  doc_->LineTo(18, 235, 577, 235);
  doc_->SetLineWidth(0.5);
  doc_->SetRGBLine(204, 204, 204);
  doc_->SetLineWidth(18);
  doc_->LineTo(18.5, 245, 576.2, 245);  // the grey band under the column titles
  doc_->SetLineWidth(0.5);
  doc_->SetRGBLine(0, 0, 0);
  doc_->LineTo(18, 254, 577, 254);

  doc_->SetFont("Helvetica", 1, 8);
  Text("Comprobante", 20, 248);
  Text("N°"_cp1252, 115, 248);
  Text("Banco", 130, 248);
  Text("Fecha", 215, 248);
  Text("Importe", 290, 248);
  Text("Fecha", 345, 248);
  Text("Comprobante", 390, 248);
  Text("Imputado", 483, 248);
  Text("Saldo", 540, 248);
  doc_->SetLineWidth(1);
}

// The same frame, legends and total are drawn on every page. EndPage must come last, because each
// header opens a page that only this call closes.
void TRecEPdf::FooterRecE(bool /*last: every page carries the same footer*/) {
  doc_->LineTo(18, 623, 577, 623);
  doc_->LineTo(327, 623, 327, 695);
  doc_->LineTo(18, 697, 577, 697);
  doc_->LineTo(18, 697, 18, 753);
  doc_->LineTo(577, 697, 577, 753);
  doc_->LineTo(18, 753, 577, 753);

  doc_->SetFont("Times", 2, 11);
  Text(oCompro.Ley1, 24, 707);
  Text(oCompro.Lex[1], 300, 707);
  Text(oCompro.Ley2, 24, 719);
  Text(oCompro.Lex[2], 300, 719);
  Text(oCompro.Ley3, 24, 731);
  Text(oCompro.Lex[3], 300, 731);
  Text(oCompro.Lex[0], 24, 743);
  Text(oCompro.Lex[4], 300, 743);

  doc_->LineTo(18, 755, 577, 755);
  doc_->LineTo(18, 755, 18, 785);
  doc_->LineTo(577, 755, 577, 785);
  doc_->LineTo(18, 785, 577, 785);

  doc_->SetFont("Helvetica", 2, 10);
  Text(oParams.Ley1, 25, 767);
  Text(oParams.Ley2, 25, 780);
  doc_->SetFont("Helvetica", 0, 7);
  Text("Firma y Aclaración"_cp1252, 332, 635);
  doc_->SetFont("Times", 1, 19);
  // The total is that of the whole receipt, not of the lines on this page.
  Text("TOTAL RECIBO: $ " + Amount(oCompro.Total), 25, 665);
  doc_->EndPage();
}

}  // namespace morvento::documents::receipt
