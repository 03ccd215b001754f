#include "documents/pdf/pdf_doc.h"

namespace morvento::documents::pdf {

namespace {
constexpr double kDefaultReportWidth = 200;
}  // namespace

TPDFDoc::TPDFDoc(PdfEnvironment env, std::string program_folder)
    : PathPDF(std::move(program_folder)), env_(std::move(env)) {}

// PathPDF is kept as given (the documents build it with a trailing separator); a folder without
// one still names the file inside it.
std::string TPDFDoc::FullPath() const {
  if (PathPDF.empty() || PathPDF.back() == '/' || PathPDF.back() == '\\') {
    return PathPDF + FilePDF;
  }
  return PathPDF + "/" + FilePDF;
}

bool TPDFDoc::StartDoc(std::optional<std::string> file_name) {
  if (file_name) FilePDF = *file_name;
  oPDF = TPdf::New(env_, FullPath(), kDefaultReportWidth, nWidthPage, nHeightPage, &error_);
  if (!oPDF) return false;
  oPDF->PdfInfo("FennicBorvel", "Ardelin", "Borvel", "Impresion");
  return true;
}

void TPDFDoc::StartPage(const NewPageOptions& options) {
  if (oPDF) oPDF->PdfNewPage(options);
}

void TPDFDoc::EndPage() {
  if (oPDF) oPDF->PdfClosePage();
}

void TPDFDoc::EndDoc() {
  if (!oPDF) return;
  oPDF->PdfClose();
  oPDF.reset();
}

void TPDFDoc::SetFont(std::string_view family, int style, double size) {
  if (oPDF) oPDF->PdfSetFont(family, style, size);
}

void TPDFDoc::TextOut(std::string_view text, double x, double y) {
  if (oPDF) oPDF->PdfAtSay(text, PdfY(y), x);
}

void TPDFDoc::LineTo(double x1, double y1, double x2, double y2) {
  if (!oPDF) return;
  oPDF->PdfMoveTo(x1, PdfY(y1));
  oPDF->PdfLineTo(x2, PdfY(y2));
  oPDF->PdfStroke();
}

void TPDFDoc::Rectangulo(double x, double y, double width, double height) {
  if (!oPDF) return;
  oPDF->PdfRect(x, y, width, height);
  oPDF->PdfStroke();
}

void TPDFDoc::SetLineWidth(double width) {
  if (oPDF) oPDF->PdfSetLineWidth(width);
}

void TPDFDoc::SetRGB(double red, double green, double blue) {
  if (oPDF) oPDF->PdfSetRgbColorFill(red, green, blue);
}

void TPDFDoc::SetRGBLine(double red, double green, double blue) {
  if (oPDF) oPDF->PdfSetRgbColor(red, green, blue);
}

void TPDFDoc::DrawPicture(double x, double y, double width, double height,
                          std::string_view file_name) {
  if (!oPDF) return;
  oPDF->PdfImage(file_name, PdfY(y + height), x, width, height);
  oPDF->PdfStroke();
}

}  // namespace morvento::documents::pdf
