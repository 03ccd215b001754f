/*
 * Builds a receipt PDF from the values and imputations gathered by the Add methods. Generate first
 * claims a free file name by creating the file exclusively, then WriteTo renders every copy into
 * it through a TPDFDoc that doc_ holds only while writing. Each copy writes the values from the
 * first row down, then starts again at the first row for the imputations beside them.
 * BreakPageIfDue closes the page and opens a new one as rows run out. ClaimedFile removes the
 * claimed file when writing throws, so a name stays in cNombre only for a finished receipt.
 */
#include "documents/receipt/trecepdf.h"

#include <algorithm>
#include <utility>

#include "platform/platform_error.h"
#include "xbase/core/number_format.h"
#include "xbase/core/text.h"

namespace morvento::documents::receipt {

namespace {

// The lines' area of a page and the step between two lines.
constexpr double kFirstRow = 265;
// Rows run 265, 278, ... and the last one that passes the check is 265 + 16 * 13 = 473 (473 + 26 =
// 499), so a page holds 17 lines; the 18th, at 486, breaks the page.
constexpr double kLastRow = 500;
constexpr double kRowStep = 13;
constexpr double kRowNeeded = 26;  // a line is written only when row + 26 stays within the area

// Columns of the two lists.
constexpr double kValueDescriptionX = 20, kValueDateX = 210, kValueAmountX = 305;
constexpr double kImputationDateX = 337, kImputationDocumentX = 390, kImputationAppliedX = 505,
                 kImputationBalanceX = 555;

// "RE_000100000015.pdf" taken: "RE_00010000001501.pdf", up to "...99.pdf".
constexpr int kMaxNameCounter = 99;

// A file name built from table values must not leave the folder it is written in.
std::string SafeFileStem(std::string_view stem) {
  // Only the two separators are replaced, so a stem such as "RE/../x" becomes "RE_.._x" and stays
  // a single name inside the folder.
  std::string safe(stem);
  std::replace(safe.begin(), safe.end(), '/', '_');
  std::replace(safe.begin(), safe.end(), '\\', '_');
  return safe;
}

std::string WithSeparator(std::string folder) {
  // An empty folder stays empty, so the path that follows is the bare name.
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

// Removes a claimed file unless the document was finished.
class ClaimedFile {
 public:
  ClaimedFile(platform::FileSystem& fs, std::string path) : fs_(fs), path_(std::move(path)) {}
  // The destructor runs on normal return and during unwinding alike; the Remove error is swallowed
  // because an exception leaving a destructor during unwinding would terminate the program.
  ~ClaimedFile() {
    if (kept_) return;
    try {
      fs_.Remove(path_);
    } catch (const std::exception&) {  // nothing more can be done for a half-written file
    }
  }
  ClaimedFile(const ClaimedFile&) = delete;
  ClaimedFile& operator=(const ClaimedFile&) = delete;
  void Keep() { kept_ = true; }

 private:
  platform::FileSystem& fs_;
  std::string path_;
  bool kept_ = false;
};

}  // namespace

TRecEPdf::TRecEPdf(ReceiptEnvironment env) : env_(std::move(env)) {}
TRecEPdf::~TRecEPdf() = default;

// Only the leading character is tested, so "Inscripto" and "I" give the same text; the 20 blanks
// of the fallback are skipped by Text, so nothing is drawn for them.
std::string TRecEPdf::FEDaIva(std::string_view letter) {
  if (letter.starts_with("I")) return "IVA Responsable Inscripto";
  if (letter.starts_with("M")) return "IVA Responsable Monotributo";
  if (letter.starts_with("C")) return "IVA Consumidor Final";
  if (letter.starts_with("E")) return "IVA Exento";
  return std::string(20, ' ');
}

std::string TRecEPdf::Amount(double value) { return xbase::FormatNumberComma(value, 20, 2); }

// Everything before the comma in Amount's text counts, or the whole text when there is no comma;
// if that text were "1234,50", the comma sits at 4 and x moves left by 3 * 4.5 = 13.5 points.
double TRecEPdf::FECorrectNumber(double value, double x) {
  const std::string text = Amount(value);
  const std::size_t integer_part = text.find(',');
  const double digits =
      static_cast<double>(integer_part == std::string::npos ? text.size() : integer_part);
  return x - (digits - 1) * 4.5;
}

void TRecEPdf::AddValor(std::string description, xbase::Date date, double amount) {
  aValores.push_back({std::move(description), date, amount});
}

void TRecEPdf::AddImputa(xbase::Date date, std::string document, double applied, double balance,
                         double document_total) {
  aImputa.push_back({date, std::move(document), applied, balance, document_total});
}

void TRecEPdf::AddDocu(xbase::Date date, std::string kind, std::string number, double total) {
  aDocus.push_back({date, std::move(kind), std::move(number), total});
}

// The ".PDF" test is case-insensitive because it runs on the upper-cased stem. Counter 0 tries the
// bare stem and 1 to 99 add a two-digit suffix, so at most 100 names are tried.
std::string TRecEPdf::ClaimFileName(const std::string& directory) {
  platform::FileSystem& fs = *env_.pdf.file_system;
  std::string stem = cNombre.empty() ? oCompro.Compro + "_" + oCompro.Numero : cNombre;
  if (xbase::Upper(stem).ends_with(".PDF")) stem.resize(stem.size() - 4);
  stem = SafeFileStem(stem);
  for (int counter = 0; counter <= kMaxNameCounter; ++counter) {
    const std::string suffix = counter == 0 ? "" : xbase::PadLeft(std::to_string(counter), 2, '0');
    const std::string name = stem + suffix + ".pdf";
    const std::string path = WithSeparator(directory) + name;
    if (fs.Exists(path)) continue;
    try {
      // kCreateNew fails when the file already exists, so a name taken by another run between the
      // Exists check and this call is not overwritten.
      fs.Open(path, platform::OpenMode::kCreateNew);
      return name;
    } catch (const platform::PlatformError& e) {
      // Exists tells a lost race, which moves on to the next suffix, apart from any other failure,
      // which is raised at once.
      if (fs.Exists(path)) continue;  // another run took it in between
      throw ReceiptError("El recibo no se puede crear en " + path + ": " + e.what());
    }
  }
  throw ReceiptError("No queda un nombre libre para " + stem + ".pdf en " + directory);
}

// cNombre is set only after WriteTo returns, and Keep comes last, so any exception leaves cNombre
// unchanged and removes the claimed file.
void TRecEPdf::Generate(const std::string& directory) {
  const std::string name = ClaimFileName(directory);
  const std::string path = WithSeparator(directory) + name;
  ClaimedFile claimed(*env_.pdf.file_system, path);
  WriteTo(path);
  cNombre = name;
  claimed.Keep();
}

// The path is split at the last '/', because TPDFDoc takes the folder and the file name
// separately; a path with no '/' is used as the name with an empty folder.
void TRecEPdf::WriteTo(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  doc_ = std::make_unique<pdf::TPDFDoc>(env_.pdf, folder);
  if (!doc_->StartDoc(name)) throw ReceiptError(doc_->error());
  // A Copias of zero or below still writes one copy.
  const int copies = std::max(1, oParams.Copias);
  for (copy_ = 1; copy_ <= copies; ++copy_) WriteCopy();
  doc_->EndDoc();
  doc_.reset();
  // full_path_ is set only after EndDoc, so it names only a completed file.
  full_path_ = path;
}

// nPages restarts for each copy so that page numbers count within a copy. The font is set after
// the header because the header leaves a different font active.
void TRecEPdf::WriteCopy() {
  nPages = 0;
  HeaderRecE(1);
  doc_->SetFont("Helvetica", 0, 8);
  double row = kFirstRow;
  for (const ReceiptValue& value : aValores) {
    BreakPageIfDue(row);
    Text(value.Descrip, kValueDescriptionX, row);
    Text(DateText(value.Fecha), kValueDateX, row);
    Text(Amount(value.Total), FECorrectNumber(value.Total, kValueAmountX), row);
    row += kRowStep;
  }
  row = kFirstRow;
  for (const ReceiptImputation& imputation : aImputa) {
    BreakPageIfDue(row);
    Text(DateText(imputation.Fecha), kImputationDateX, row);
    Text(imputation.Compro, kImputationDocumentX, row);
    Text(Amount(imputation.Imputa), FECorrectNumber(imputation.Imputa, kImputationAppliedX), row);
    Text(Amount(imputation.Saldo), FECorrectNumber(imputation.Saldo, kImputationBalanceX), row);
    row += kRowStep;
  }
  FooterRecE(true);
}

// Called before each line is written, so a page is closed only when a further line is due and no
// empty page is added after the last line.
void TRecEPdf::BreakPageIfDue(double& row) {
  if (row + kRowNeeded <= kLastRow) return;
  FooterRecE(false);
  HeaderRecE();
  // DrawColumnBand leaves a bold Helvetica active, so the regular weight for the lines is restored
  // here.
  doc_->SetFont("Helvetica", 0, 8);
  row = kFirstRow;
}

void TRecEPdf::Text(std::string_view text, double x, double y) {
  // Text that is empty or only blanks is skipped, so padded empty fields never reach the PDF.
  if (xbase::RTrim(text).empty()) return;
  doc_->TextOut(text, x, y);
}

// The name is trimmed before use. Without a resolver it is used as written, and a resolver that
// throws only logs the failure when a log is set, so a missing picture never stops the receipt.
std::optional<std::string> TRecEPdf::Resolved(std::string_view written) {
  const std::string name = xbase::AllTrim(written);
  if (name.empty()) return std::nullopt;
  if (!env_.resolve) return name;
  try {
    return env_.resolve(name);
  } catch (const std::exception& e) {
    if (env_.pdf.log) env_.pdf.log("Imagen " + name + " no disponible: " + e.what());
    return std::nullopt;
  }
}

void TRecEPdf::Picture(std::string_view written, double x, double y, double width, double height) {
  if (const auto path = Resolved(written)) doc_->DrawPicture(x, y, width, height, *path);
}

// Dates follow the environment's date settings, not those of the caller.
std::string TRecEPdf::DateText(xbase::Date date) const { return xbase::Dtoc(date, env_.dates); }

}  // namespace morvento::documents::receipt
