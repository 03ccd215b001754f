// TPDFDoc: the drawing surface of the documents. It owns one PDF writer, fixes the page to A4
// portrait, fills in the document information, and takes positions in points measured from the
// left and top edges of the page.
//
// Conversions to the writer's bottom-up points:
//   text, lines, pictures   PDF y = nHeightPage − y − 10 (facade y 0 lies 10 points below the top)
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
  // `program_folder` is the default PathPDF: the folder of the running program.
  TPDFDoc(PdfEnvironment env, std::string program_folder);

  // Creates the file PathPDF + FilePDF (FilePDF replaced by `file_name` when given). False when
  // it cannot be created; the reason is in error().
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

  // The full path of the document: PathPDF joined with FilePDF.
  std::string FullPath() const;
  const std::string& error() const { return error_; }
  TPdf* writer() { return oPDF.get(); }

  std::string FilePDF = "Borvel.PDF";
  std::string PathPDF;
  double fontSizePoints = 10.0;
  int iRow = 800;
  int LEAD = 10;
  int fColumn = 10;
  double nHeightPage = 842.0;
  double nWidthPage = 595.0;

 private:
  double PdfY(double y) const { return nHeightPage - y - kTopOffset; }
  static constexpr double kTopOffset = 10;

  PdfEnvironment env_;
  std::unique_ptr<TPdf> oPDF;
  std::string error_;
};

}  // namespace morvento::documents::pdf

#endif  // MORVENTO_DOCUMENTS_PDF_PDF_DOC_H_
