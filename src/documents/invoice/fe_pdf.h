// TFEPdf: the electronic sales voucher (invoice, debit note, credit note; letters A, B, C, M,
// E; the MiPyME credit vouchers) laid out on A4 pages through the page drawing facade. All
// copies ("ORIGINAL", "DUPLICADO", "TRIPLICADO") go into one file; each copy is one pass over
// the items, `lines_per_page` item lines per page, with the running "transport" subtotal at
// the foot of every page but the last, and the totals on the last page of each copy.
//
// Positions are facade coordinates: points from the left edge and from the top. Fonts are
// (family, style, size) with style 0 regular, 1 bold, 2 italic, 3 bold italic.
//
// The document reads only its records: the data assembly fills them from the tables. An
// authorised voucher (cCAE set) carries the tax authority's QR code, made once per document
// into a picture file of the run and placed on every page.
#ifndef MORVENTO_DOCUMENTS_INVOICE_FE_PDF_H_
#define MORVENTO_DOCUMENTS_INVOICE_FE_PDF_H_

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "documents/invoice/invoice_records.h"
#include "documents/pdf/pdf_doc.h"

namespace morvento::documents::invoice {

// A row of Ventas\FELineas: a text the installation adds to every page, an expression
// evaluated per page.
struct CustomLine {
  long key = 0;               // KeyId, to name the row in the log
  std::string branch;         // FSUC: empty for every branch
  std::string point_of_sale;  // FPV: empty for every point of sale
  std::string expression;     // FLINE
  double font_size = 0;       // FFONT: 0 keeps the current font
  bool bold = false;          // FBOLD
  double left = 0, top = 0;   // FLEFT, FTOP
};

// The values a custom line's expression may name: NOMVENDE, LACOPIO, PORSITOTA, FECFAC.
struct CustomLineValues {
  std::string seller_name;
  bool stockpile = false;
  double total = 0;
  xbase::Date date;
};

// Evaluates a custom line; nothing when it cannot (the evaluator logs why), and the line is
// then left out.
using CustomLineEvaluator =
    std::function<std::optional<std::string>(const CustomLine&, const CustomLineValues&)>;

// The installation's addresses: the tax authority's QR verification address and the web
// address printed after "Comprobante Electrónico generado por:".
struct FeAddresses {
  std::string verification = "https://www.afip.gob.ar/fe/qr/";
  std::string maker_web = "www.fennicborvel.com.ar";
};

// Where the document goes. Both files exist already (created by the run); the document
// writes into them.
struct FeOutput {
  std::string pdf_path;
  std::string qr_path;  // empty: the document gets no QR picture
};

class TFEPdf {
 public:
  using LogSink = std::function<void(std::string_view)>;
  // `resolve` turns a picture name as the business writes it ("KMX\LogoAfip.jpg", a design's
  // logo path) into a path of this machine.
  TFEPdf(pdf::PdfEnvironment env, std::function<std::string(std::string_view)> resolve,
         LogSink log);

  FeCliente oCliente;
  FeParams oParams;
  FeEnca oEnca;
  FeCompro oCompro;
  FeTotales oTotales;
  std::vector<FeItem> aItems;
  std::string cNombre;  // the name the document is known by; empty: NominalName()
  std::string cCAE;     // authorisation code
  bool lCAEA = false;   // an advance authorisation code
  xbase::Date cVtoCAE;  // due date of the authorisation
  std::string cQRCode;  // the text of the QR code, set by Generate for an authorised voucher

  FeAddresses addresses;
  std::vector<CustomLine> custom_lines;  // every row; Generate keeps those of SUC and PV
  CustomLineEvaluator evaluate_line;
  std::string branch, point_of_sale;  // SUC and PV

  void AddItem(FeItem item) { aItems.push_back(std::move(item)); }
  int nItems() const { return static_cast<int>(aItems.size()); }
  bool FacAcopio() const { return oCompro.FAcopio; }

  // Customer code, "-", kind and letter, "-", the 12-character number, ".pdf".
  std::string NominalName() const;
  // Item lines per page: the design's count, at least 1 and no more than fit above the totals
  // (27; 25 when the payment plan lines sit at the foot of the item area).
  int LinesPerPage() const;
  int PagesPerCopy() const;
  // The QR payload of the voucher as it stands (amounts after the currency division).
  std::string QrPayloadText() const;

  // Writes the document. Raises std::runtime_error when the file cannot be written.
  void Generate(const FeOutput& output);

 private:
  struct CopyState {
    int copy = 1;
    int page = 1;
    double page_subtotal = 0;
    int item_number = 1;
  };

  void ApplyCurrency();
  bool MakeQr(const FeOutput& output);
  void DrawCopy(CopyState& state);
  void StartPage(const CopyState& state);
  // fe_pdf_header.cc
  void DrawPageHeader(const CopyState& state);
  void DrawPictures();
  void DrawAuthorisation();
  void DrawFrameAndTitle(const CopyState& state);
  void DrawIssuer();
  void DrawCustomer();
  void DrawSaleCondition();
  void DrawReferenceNumbers();
  void DrawSplitText(std::string_view text, double x, bool split_at_commas);
  void DrawColumnBand();
  // fe_pdf_footer.cc
  void DrawItem(const FeItem& item, double y, CopyState& state);
  void DrawPageFooter(const CopyState& state, bool last_page, double y);
  void DrawTotals();
  void DrawLegendsAndSeller();
  void DrawCustomLines();

  double Shift() const;  // the column shift of the VAT-inclusive subtotal column
  bool IsDebitNote() const { return oCompro.Compro.starts_with("ND"); }
  bool HasCurrencySymbol() const;
  std::string Picture(std::string_view name) const { return resolve_(name); }
  void Picture(double x, double y, double width, double height, std::string_view name);
  std::string DateText(xbase::Date date) const;

  pdf::PdfEnvironment env_;
  std::function<std::string(std::string_view)> resolve_;
  LogSink log_;
  std::optional<pdf::TPDFDoc> doc_;
  std::string qr_picture_;  // the QR picture file, when one was made
  int pages_per_copy_ = 1;
};

}  // namespace morvento::documents::invoice

#endif  // MORVENTO_DOCUMENTS_INVOICE_FE_PDF_H_
