/*
 * Adapts the documents' top-down drawing calls to the PDF writer. StartDoc creates the writer for
 * folder_ plus file_name_ and fills in the document information. Each drawing call converts its y
 * through PdfY where needed and forwards to the writer, and EndDoc closes and discards the writer.
 * While writer_ is null, whether before StartDoc, after a failed StartDoc or after EndDoc, each
 * call returns without drawing.
 */
#include "documents/pdf/pdf_doc.h"

namespace morvento::documents::pdf {

namespace {
constexpr double kDefaultReportWidth = 200;
}  // namespace

TPDFDoc::TPDFDoc(PdfEnvironment env, std::string folder)
    : env_(std::move(env)), folder_(std::move(folder)) {}

// The folder is kept as given (the documents build it with a trailing separator); a folder without
// one still names the file inside it.
std::string TPDFDoc::FullPath() const {
  // "out/" gives "out/Borvel.PDF", "out" gives the same through the added slash, and an empty
  // folder leaves the bare file name.
  if (folder_.empty() || folder_.back() == '/' || folder_.back() == '\\') {
    return folder_ + file_name_;
  }
  return folder_ + "/" + file_name_;
}

bool TPDFDoc::StartDoc(std::optional<std::string> file_name) {
  // The new name stays in file_name_, so later FullPath calls and StartDoc calls without a name
  // reuse it.
  if (file_name) file_name_ = *file_name;
  writer_ = TPdf::New(env_, FullPath(), kDefaultReportWidth, kPageWidth, kPageHeight, &error_);
  if (!writer_) return false;
  writer_->PdfInfo("FennicBorvel", "Ardelin", "Borvel", "Impresion");
  return true;
}

void TPDFDoc::StartPage(const NewPageOptions& options) {
  if (writer_) writer_->PdfNewPage(options);
}

void TPDFDoc::EndPage() {
  if (writer_) writer_->PdfClosePage();
}

void TPDFDoc::EndDoc() {
  if (!writer_) return;
  writer_->PdfClose();
  // Resetting makes a second EndDoc, and any drawing call after it, do nothing.
  writer_.reset();
}

void TPDFDoc::SetFont(std::string_view family, int style, double size) {
  if (writer_) writer_->PdfSetFont(family, style, size);
}

void TPDFDoc::TextOut(std::string_view text, double x, double y) {
  if (writer_) writer_->PdfAtSay(text, PdfY(y), x);
}

void TPDFDoc::LineTo(double x1, double y1, double x2, double y2) {
  if (!writer_) return;
  writer_->PdfMoveTo(x1, PdfY(y1));
  writer_->PdfLineTo(x2, PdfY(y2));
  writer_->PdfStroke();
}

void TPDFDoc::Rectangulo(double x, double y, double width, double height) {
  if (!writer_) return;
  // y is passed unconverted, since the writer applies its own conversion for rectangles.
  writer_->PdfRect(x, y, width, height);
  writer_->PdfStroke();
}

void TPDFDoc::SetLineWidth(double width) {
  if (writer_) writer_->PdfSetLineWidth(width);
}

void TPDFDoc::SetRGB(double red, double green, double blue) {
  if (writer_) writer_->PdfSetRgbColorFill(red, green, blue);
}

void TPDFDoc::SetRGBLine(double red, double green, double blue) {
  if (writer_) writer_->PdfSetRgbColor(red, green, blue);
}

void TPDFDoc::DrawPicture(double x, double y, double width, double height,
                          std::string_view file_name) {
  if (!writer_) return;
  // The writer is given the bottom edge: y 100 and height 50 give 842 − 150 − 10 = 682.
  writer_->PdfImage(file_name, PdfY(y + height), x, width, height);
  writer_->PdfStroke();
}

}  // namespace morvento::documents::pdf
