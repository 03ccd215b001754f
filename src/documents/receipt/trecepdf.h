// TRecEPdf: the electronic receipt as a PDF. One receipt lists the values received (cash,
// cheques, transfers, withholdings ...) on the left and the documents the money was applied to
// on the right, under one header, in as many copies as the branch's design asks for.
//
// Page layout (facade coordinates: points from the left and top edges):
//   0 ... 254     header: pictures, frame, copy label, issuer, customer, user, column band
//   265 ... 500   the lines, 13 points apart, values at x 20..305, imputations at x 337..555;
//                 a line whose row + 26 passes 500 goes to a new page (17 lines per page)
//   623 ... 805   footer: signature, legends, "TOTAL RECIBO" (on every page), maker's note
// Imputations start again at row 265 on the page the last value was written on, so they print
// beside the values; either list continues on new pages (each with header and footer) when it
// is longer than a page.
#ifndef MORVENTO_DOCUMENTS_RECEIPT_TRECEPDF_H_
#define MORVENTO_DOCUMENTS_RECEIPT_TRECEPDF_H_

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "documents/pdf/pdf_doc.h"
#include "documents/receipt/receipt_records.h"
#include "xbase/core/date.h"

namespace morvento::documents::receipt {

// A receipt that could not be written; the reason names the file.
class ReceiptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What a receipt takes from the run.
struct ReceiptEnvironment {
  pdf::PdfEnvironment pdf;  // files, clock, fonts.dat, the log of left-out pictures
  xbase::DateSettings dates = xbase::DateSettings::Process();
  // A picture path as the business system writes it ("KMX\LogoFen.jpg", "C:\Logos\a.jpg")
  // turned into a path of this machine; relative paths lie in the working folder. It may raise
  // (a drive letter without mapping): the picture is then left out and logged.
  std::function<std::string(std::string_view)> resolve;
};

// The picture files the receipt looks for in the working folder.
inline constexpr std::string_view kSignaturePicture = "DocuSign.JPG";  // `cFirmaDig`
inline constexpr std::string_view kMakerLogo = "KMX\\LogoFen.jpg";
// The maker's address printed under "Comprobante Electrónico generado por:".
inline constexpr std::string_view kMakerAddress = "www.fennicborvel.com";

class TRecEPdf {
 public:
  explicit TRecEPdf(ReceiptEnvironment env);
  ~TRecEPdf();
  TRecEPdf(const TRecEPdf&) = delete;
  TRecEPdf& operator=(const TRecEPdf&) = delete;

  // Writes the PDF into `directory`. The name is `cNombre` when set, else "RE_" + `Numero` +
  // ".pdf"; when a file of that name is already there the next free of "RE_<Numero>01.pdf",
  // "...02.pdf" ... is taken. The name is claimed by creating the file exclusively, so two runs
  // never write into one file. Afterwards `cNombre` holds the name; a failure removes the file
  // and raises ReceiptError.
  void Generate(const std::string& directory);
  // Writes the PDF into `path`, a file the caller has created for it (its content is
  // replaced). Raises ReceiptError, or PlatformError when a write fails.
  void WriteTo(const std::string& path);
  // The full path of the file Generate wrote.
  const std::string& FullPath() const { return full_path_; }

  // The VAT condition of a letter: "I", "M", "C", "E"; anything else gives 20 blanks.
  static std::string FEDaIva(std::string_view letter);
  // Right alignment of an amount written with two decimals: x is the position for a one-digit
  // integer part, each further character of the integer part (a minus sign too) moves 4.5
  // points left.
  static double FECorrectNumber(double value, double x);
  // An amount as the receipt prints it: two decimals, a comma, no grouping.
  static std::string Amount(double value);

  void AddValor(std::string description, xbase::Date date, double amount);
  void AddImputa(xbase::Date date, std::string document, double applied, double balance = 0,
                 double document_total = 0);
  void AddDocu(xbase::Date date, std::string kind, std::string number, double total);

  // Stored for callers; the document does not read them.
  bool lView = true;
  bool lPrint = false;
  bool lTest = false;
  std::string CodRecE;  // the receipt's code
  double nValMon = 1;
  std::string cMonCod = "     ";
  double nTotal = 0;
  std::vector<double> aRetIIBB, aRetGan, aRetIva, aRetOtr;
  std::optional<double> nOPaFavor, nNCaFavor;
  std::string cState = " ";
  ReceiptSettlement oLiqui;
  std::vector<ReceiptDocument> aDocus;

  std::string cNombre;  // the file name
  int nPages = 0;       // pages started in the copy being written
  ReceiptCustomer oClie;
  ReceiptDesign oParams;
  ReceiptIssuer oEnca;
  ReceiptVoucher oCompro;
  std::vector<ReceiptValue> aValores;
  std::vector<ReceiptImputation> aImputa;

 private:
  std::string ClaimFileName(const std::string& directory);
  void WriteCopy();
  // Starts a new page when the row has passed the lines' area.
  void BreakPageIfDue(double& row);
  void HeaderRecE(int total_pages = 1);
  void FooterRecE(bool last);
  void DrawHeaderPictures();
  void DrawFrameAndTitle(int total_pages);
  void DrawIssuer();
  void DrawCustomer();
  void DrawColumnBand();
  void Text(std::string_view text, double x, double y);
  void Picture(std::string_view written, double x, double y, double width, double height);
  std::optional<std::string> Resolved(std::string_view written);
  std::string DateText(xbase::Date date) const;

  ReceiptEnvironment env_;
  std::unique_ptr<pdf::TPDFDoc> doc_;
  std::string full_path_;
  int copy_ = 0;  // the copy being written, from 1
};

}  // namespace morvento::documents::receipt

#endif  // MORVENTO_DOCUMENTS_RECEIPT_TRECEPDF_H_
