// TPDFDoc: the drawing surface of the documents. It owns one PDF writer, fixes the page to A4
// portrait, fills in the document information, and takes positions in points measured from the
// left and top edges of the page.
//
// Conversions to the writer's bottom-up points:
//   text, lines, pictures   PDF y = page height − y − 10 (facade y 0 lies 10 points below the top)
//   rectangles              PDF y = 700 − y, done by the writer's Pdf_Rect
//
// Lifecycle: StartDoc creates the file; then StartPage … drawing … EndPage any number of times;
// EndDoc finishes the file (closing a page left open). When the file cannot be created StartDoc
// answers false and every drawing call does nothing.
#ifndef MORVENTO_DOCUMENTS_PDF_PDF_DOC_H_
#define MORVENTO_DOCUMENTS_PDF_PDF_DOC_H_

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "documents/pdf/pdf_writer.h"

namespace morvento::documents::pdf {

class TPDFDoc {
 public:
  // `program_folder` is the default folder_: the folder of the running program.
  TPDFDoc(PdfEnvironment env, std::string folder);

  // Creates the file folder_ + file_name_ (file_name_ replaced by `file_name` when given). False
  // when it cannot be created; the reason is in error().
  bool StartDoc(std::optional<std::string> file_name = std::nullopt);
  void StartPage(const NewPageOptions& options = {});
  void EndPage();
  void EndDoc();

  void SetFont(std::string_view family, int style, double size);
  void TextOut(std::string_view text, double x, double y);
  void LineTo(double x1, double y1, double x2, double y2);
  void Rectangulo(double x, double y, double width, double height);
  void SetLineWidth(double width);
  void SetRGB(double red, double green, double blue);      // fill colour: text
  void SetRGBLine(double red, double green, double blue);  // fill and stroke: lines and text
  // The picture's top-left corner at (x, y).
  void DrawPicture(double x, double y, double width, double height, std::string_view file_name);

  // The full path of the document: the folder joined with the file name.
  std::string FullPath() const;
  const std::string& error() const { return error_; }
  TPdf* writer() { return writer_.get(); }

 private:
  // The page is A4 portrait in points (nHeightPage, nWidthPage).
  static constexpr double kPageHeight = 842.0;
  static constexpr double kPageWidth = 595.0;
  // Facade y 0 lies this many points below the top edge.
  static constexpr double kTopOffset = 10;

  double PdfY(double y) const { return kPageHeight - y - kTopOffset; }

  PdfEnvironment env_;
  std::string folder_;                    // PathPDF
  std::string file_name_ = "Borvel.PDF";  // FilePDF, replaced by the name StartDoc is given
  std::unique_ptr<TPdf> writer_;          // oPDF, created by StartDoc
  std::string error_;
};

}  // namespace morvento::documents::pdf

#endif  // MORVENTO_DOCUMENTS_PDF_PDF_DOC_H_
