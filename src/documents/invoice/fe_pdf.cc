#include "documents/invoice/fe_pdf.h"

#include <algorithm>
#include <stdexcept>

#include "documents/invoice/invoice_texts.h"
#include "documents/invoice/qr_code.h"
#include "xbase/core/text.h"

namespace morvento::documents::invoice {

namespace {

// The item area runs from y 285 in steps of 13 down to the rule above the totals at 640; the
// plan lines drawn at its foot (y 615-635) take the last two places.
constexpr int kMaxLinesPerPage = 27;
constexpr int kMaxLinesWithPlanInItems = 25;
constexpr double kFirstItemY = 285;
constexpr double kItemStep = 13;

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string NameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

TFEPdf::TFEPdf(pdf::PdfEnvironment env, std::function<std::string(std::string_view)> resolve,
               LogSink log)
    : env_(std::move(env)), resolve_(std::move(resolve)), log_(std::move(log)) {}

std::string TFEPdf::NominalName() const {
  return oCliente.Codigo + "-" + oCompro.Compro + oCompro.Tipo + "-" + oCompro.Numero + ".pdf";
}

int TFEPdf::LinesPerPage() const {
  const bool plan_in_items = oParams.PagoEnItem && !oCompro.PlanPag1.empty();
  const int most = plan_in_items ? kMaxLinesWithPlanInItems : kMaxLinesPerPage;
  return std::clamp(oParams.nLinePDF, 1, most);
}

int TFEPdf::PagesPerCopy() const {
  if (aItems.empty()) return 1;
  const int lines = LinesPerPage();
  return (nItems() + lines - 1) / lines;
}

std::string TFEPdf::QrPayloadText() const {
  QrVoucher voucher;
  voucher.date = oCompro.Fecha;
  voucher.issuer_cuit = oEnca.CUIT;
  voucher.number = oCompro.Numero;
  voucher.voucher_code =
      oCompro.TipoCbte.empty() ? FEDaCodigo(oCompro.Compro, oCompro.Tipo) : oCompro.TipoCbte;
  voucher.total = oTotales.Total;
  voucher.currency_code = oCompro.MSYM;
  voucher.rate = oCompro.Coti;
  voucher.customer_cuit = oCliente.Cuit;
  voucher.customer_dni = oCliente.DNI;
  voucher.authorisation = cCAE;
  return QrPayload(voucher);
}

// A foreign-currency voucher prints its amounts in that currency: the stored amounts are in
// the local currency, so every amount is divided by the rate (the rates in percent stay). The
// item amounts are divided too, so that the lines, the transport subtotal and the totals all
// show one currency under the columns titled with it.
void TFEPdf::ApplyCurrency() {
  if (oCompro.CodMone == kLocalCurrency || xbase::AllTrim(oCompro.CodMone).empty()) return;
  const double rate = oCompro.Coti;
  if (rate == 0 || rate == 1) return;
  FeTotales& t = oTotales;
  for (double* amount : {&t.Neto21, &t.Iva21, &t.Neto105, &t.Iva105, &t.Neto27, &t.Iva27, &t.Exento,
                         &t.ImpInt, &t.Percep, &t.OtPercep, &t.PercepIva, &t.Total, &t.TotalF}) {
    *amount /= rate;
  }
  for (FeItem& item : aItems) {
    item.Unitario /= rate;
    item.SubTotal /= rate;
    item.NoGra /= rate;
    item.IvaItem /= rate;
  }
}

// Only an authorised voucher gets a code: its payload names the authorisation.
bool TFEPdf::MakeQr(const FeOutput& output) {
  if (cCAE.empty()) return false;
  cQRCode = QrText(addresses.verification, QrPayloadText());
  if (output.qr_path.empty() || env_.file_system == nullptr) return false;
  return GenerateQr(*env_.file_system, cQRCode, output.qr_path, log_);
}

void TFEPdf::Generate(const FeOutput& output) {
  if (cNombre.empty()) cNombre = NominalName();
  ApplyCurrency();
  qr_picture_ = MakeQr(output) ? output.qr_path : std::string();
  pages_per_copy_ = PagesPerCopy();
  doc_.emplace(env_, FolderOf(output.pdf_path));
  if (!doc_->StartDoc(NameOf(output.pdf_path))) {
    throw std::runtime_error("no se puede crear " + cNombre + ": " + doc_->error());
  }
  const int copies = std::max(1, oParams.Copias);
  for (int copy = 1; copy <= copies; ++copy) {
    CopyState state;
    state.copy = copy;
    DrawCopy(state);
  }
  doc_->EndDoc();
  doc_.reset();
}

void TFEPdf::StartPage(const CopyState& state) {
  doc_->StartPage();
  DrawPageHeader(state);
  DrawColumnBand();
}

void TFEPdf::DrawCopy(CopyState& state) {
  if (aItems.empty()) {
    StartPage(state);
    DrawPageFooter(state, /*last_page=*/true, kFirstItemY);
    doc_->EndPage();
    return;
  }
  const int lines = LinesPerPage();
  double y = kFirstItemY;
  bool page_pending = true;
  for (int k = 1; k <= nItems(); ++k) {
    if (page_pending) {
      StartPage(state);
      y = kFirstItemY;
      page_pending = false;
    }
    DrawItem(aItems[static_cast<std::size_t>(k - 1)], y, state);
    y += kItemStep;
    const bool last = k == nItems();
    if (last || k % lines == 0) {
      DrawPageFooter(state, last, y);
      doc_->EndPage();
      ++state.page;
      page_pending = true;
    }
  }
}

double TFEPdf::Shift() const {
  return oParams.ColSubIva && oCompro.Tipo == "A" && !oParams.lSinRecu ? 70 : 0;
}

bool TFEPdf::HasCurrencySymbol() const { return !xbase::AllTrim(oCompro.MSYM).empty(); }

void TFEPdf::Picture(double x, double y, double width, double height, std::string_view name) {
  if (xbase::AllTrim(name).empty()) return;
  doc_->DrawPicture(x, y, width, height, Picture(xbase::AllTrim(name)));
}

std::string TFEPdf::DateText(xbase::Date date) const {
  return xbase::Dtoc(date, xbase::DateSettings::Process());
}

}  // namespace morvento::documents::invoice
