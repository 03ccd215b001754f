// TPdf: the PDF 1.3 writer. It writes one file front to back, page by page, with no outside PDF
// library: the twelve standard Type 1 faces (named, never embedded, WinAnsi encoding), lines,
// rectangles, colours, graphics-state operators and pictures copied from their files.
//
// Coordinates are PDF points with the origin at the bottom-left corner, except Pdf_Rect, whose y
// is measured as 700 − y. The page drawing facade converts its top-down coordinates first.
//
// Object numbers (invariant kept by BeginObject: objects are written in increasing number
// order, so the offsets, appended as objects are written, form the cross-reference table):
//   0        the free head of the cross-reference table
//   1        the page tree, written at document close
//   N+1..N+4 each page: page, resources, contents, contents length, where N is current_object
//            when the page closes; the next page's four numbers are reserved at every close
//   above    fonts (handed out at their first selection) and pictures (at the close of the
//            first page that shows them; a palette picture takes two numbers at once)
//   I..I+2   information, catalog and outline objects, after the page tree
//
// The writer's methods live in pdf_writer.cc (setup, pages, file structure),
// pdf_writer_content.cc (text and drawing operators) and pdf_writer_images.cc (pictures).
//
// Page lifecycle: Pdfnewpage closes the open page, if any, and opens the next; drawing calls
// append to the open page's content; Pdfclosepage writes the open page (nothing when none is
// open); Pdfclose closes the open page and finishes the file. The writer then holds no state.
#ifndef MORVENTO_DOCUMENTS_PDF_PDF_WRITER_H_
#define MORVENTO_DOCUMENTS_PDF_PDF_WRITER_H_

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "documents/pdf/font_widths.h"
#include "documents/pdf/image_info.h"
#include "platform/clock.h"
#include "platform/file_system.h"

namespace morvento::documents::pdf {

// Receives one line for every picture left out of a document, and why.
using PdfLogSink = std::function<void(std::string_view message)>;

// What the writer takes from the run: where files live and what time it is.
struct PdfEnvironment {
  platform::FileSystem* file_system = nullptr;  // the PDF, the pictures, fonts.dat
  const platform::Clock* clock = nullptr;       // the creation date
  std::string fonts_file = "fonts.dat";         // in the working folder
  PdfLogSink log;                               // may be empty
};

// Page sizes by name, in points, as listed for portrait orientation.
struct PageSize {
  const char* name;
  double width;
  double height;
};
inline constexpr std::array<PageSize, 6> kPageSizes = {{
    {"LETTER", 612, 792},
    {"LEGAL", 612, 1008},
    {"LEDGER", 1224, 792},
    {"A4", 595, 842},
    {"A3", 842, 1190},
    {"A5", 595, 421},
}};

// Font numbers 1..13: family base (1 Times, 5 Helvetica, 9 Courier) + style (0 regular, 1 bold,
// 2 italic or oblique, 3 bold italic); 13 is the barcode face.
inline constexpr std::array<const char*, 13> kBaseFonts = {
    "Times-Roman",   "Times-Bold",     "Times-Italic",      "Times-BoldItalic",
    "Helvetica",     "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique",
    "Courier",       "Courier-Bold",   "Courier-Oblique",   "Courier-BoldOblique",
    "3 of 9 Barcode"};

// One picture placed on the open page.
struct ImagePlacement {
  std::string file;
  double y = 0;       // lower edge
  double x = 0;       // left edge
  double width = 0;   // points; 0 = the pixel width
  double height = 0;  // points; 0 = the pixel height
  double scale_x = 0;
  double scale_y = 0;  // both non-zero: the placement is drawn scaled
};

// A picture of the document, written once at the close of the first page that shows it. Its
// file stays open from then until its data has been copied.
struct DocumentImage {
  std::string file;
  int object = 0;  // the palette, when there is one, is object + 1
  ImageInfo info;
  std::unique_ptr<platform::File> source;
};

// The writer's state (the report record); each field's name in the report record follows it.
struct PdfReport {
  int font = 1;                                     // nFont
  double font_size = 10;                            // nFontSize
  int lines_per_inch = 6;                           // nLpi
  std::string page_size;                            // cPageSize
  std::string page_orientation;                     // cPageOrient
  double page_width = 0;                            // nPageX
  double page_height = 0;                           // nPageY
  double report_width = 200;                        // nReportWidth
  int page = 0;                                     // nPage
  double report_line = 0;                           // nReportLine
  int previous_font = 0;                            // nPrevFont
  double previous_font_size = 0;                    // nPrevFontSize
  std::string page_buffer;                          // cPageBuffer
  int current_object = 1;                           // nCurrentObj
  std::uint64_t document_length = 0;                // nDocLen
  bool margins = true;                              // lMargins
  bool header_edit = false;                         // lHeaderEdit
  int next_object = 5;                              // nNextObj
  double top = 1;                                   // nTop
  double left = 10;                                 // nLeft
  double bottom = 0;                                // nBottom
  std::vector<int> pages;                           // aPages
  std::vector<std::uint64_t> object_offsets{0, 0};  // aRefs: offset of object k at index k
  std::vector<std::pair<int, int>> fonts;           // aFonts: (font number, object number)
  std::vector<DocumentImage> images;                // aImages
  std::vector<ImagePlacement> page_images;          // aPageImages
  std::vector<int> page_fonts;                      // aPageFonts
  FontWidths font_widths;                           // aFontWidths
  std::string title;                                // cTitle
  std::string keywords;                             // cKeywords
  std::string author;                               // cAuthor
  std::string subject;                              // cSubject
  bool overline = false;                            // lOverline
  bool underline = false;                           // lUnderline
  int compression_level = 0;                        // nCompLevel
};

// Arguments of Pdfnewpage; an absent one keeps the current value.
struct NewPageOptions {
  std::optional<std::string> size_name;
  std::optional<std::string> orientation;
  std::optional<double> lines_per_inch;
  std::optional<std::string> font_family;
  std::optional<int> font_style;
  std::optional<double> font_size;
};

class TPdf {
 public:
  // Creates the file and writes the header. nullptr when the file cannot be created; the
  // reason then goes to `error`.
  static std::unique_ptr<TPdf> New(const PdfEnvironment& env, const std::string& file_name,
                                   double report_width = 200, double page_width = 842,
                                   double page_height = 595, std::string* error = nullptr);
  ~TPdf();
  TPdf(const TPdf&) = delete;
  TPdf& operator=(const TPdf&) = delete;

  // Pages and the document. Write failures raise platform::PlatformError.
  void PdfNewPage(const NewPageOptions& options = {});
  void PdfClosePage();
  void PdfClose();

  // Page setup.
  void PdfPageSize(std::string_view size_name = "LETTER");
  void PdfPageOrient(std::string_view orientation);
  void PdfSetLpi(double lines_per_inch);
  void PdfSetFont(std::string_view family = "Times", int style = 0, double size = 10);
  std::string PdfGetFontInfoName() const;  // Pdfgetfontinfo("NAME")
  int PdfGetFontInfoStyle() const;         // Pdfgetfontinfo(anything else)
  void PdfDrawHeader();
  void PdfMargins(std::optional<double> top, std::optional<double> left,
                  std::optional<double> bottom);
  void SetTop(double top) { report_.top = top; }
  void SetLeft(double left) { report_.left = left; }
  void SetBottom(double bottom) { report_.bottom = bottom; }
  int PdfPageNum(int page_number = 0);
  static std::string GetPageType(double first, double second);

  // Text.
  void PdfAtSay(std::string_view text, std::optional<double> y, double x);
  static std::string PdfStringB(std::string_view text);
  double PdfStrWidth(std::string_view text, std::size_t length, double font_size) const;
  void PdfUnder(std::string_view text, std::size_t length, double x, double y);
  void PdfOver(std::string_view text, std::size_t length, double x, double y);
  bool SetUnderline(bool on);
  bool SetOverline(bool on);

  // Paths, graphics state and colour.
  void PdfMoveTo(double x, double y);
  void PdfLineTo(double x, double y);
  void PdfStroke();                                               // Pdf_Stroke
  void PdfRect(double x, double y, double width, double height);  // Pdf_Rect
  void PdfSetLineWidth(double width);
  void PdfSetLineCap(int cap);
  void PdfSetDash(double dash, double gap);
  std::string PdfSave(bool append = true);
  std::string PdfRestore(bool append = true);
  std::string PdfScale(double sx, double sy, bool append = true);
  void PdfTranslate(double tx, double ty);
  void PdfRotate(double degrees);
  void PdfClosePath();
  void PdfEndPath();
  void PdfCurveTo(double x1, double y1, double x2, double y2, double x3, double y3);
  void PdfSetRgbColor(double red, double green, double blue);      // fill and stroke
  void PdfSetRgbColorFill(double red, double green, double blue);  // PDF_setrgbcolor_fill

  // Pictures: placed now, written at page close.
  void PdfImage(std::string_view file_name, std::optional<double> y = std::nullopt, double x = 0,
                double width = 0, double height = 0, double scale_x = 0, double scale_y = 0);

  // Document settings.
  void PdfCompLevel(int level) { report_.compression_level = level; }
  void PdfInfo(std::string_view subject = "", std::string_view author = "",
               std::string_view keywords = "", std::string_view title = "");

  const PdfReport& report() const { return report_; }
  bool closed() const { return closed_; }

 private:
  TPdf(const PdfEnvironment& env, std::unique_ptr<platform::File> file);

  void Write(std::string_view bytes);
  void Flush();
  void BeginObject(int number);
  int FontPosition(int font_number) const;  // 1-based place in fonts
  void RegisterFont(int font_number);
  void AppendLine(double x1, double y1, double x2, double y2);

  void WritePageObject(int number);
  void WriteResources(int number, const std::vector<int>& placed_images);
  void WriteContents(int number, const std::vector<int>& placed_images);
  void WriteNewFonts();
  void WriteDocumentTail();

  // Picture side (pdf_writer_images.cc).
  std::vector<int> ResolvePageImages();  // images index per placement, -1 = left out
  std::string ImageDrawingText(const std::vector<int>& placed_images) const;
  void WriteNewImages();
  void WriteImageObject(DocumentImage& image, int position);
  void CopyImageData(DocumentImage& image);
  void Log(const std::string& message) const;

  PdfEnvironment env_;
  std::unique_ptr<platform::File> file_;
  std::string pending_;        // written bytes not yet handed to the file
  std::uint64_t flushed_ = 0;  // bytes already handed to the file
  bool page_open_ = false;
  bool closed_ = false;
  PdfReport report_;
};

}  // namespace morvento::documents::pdf

#endif  // MORVENTO_DOCUMENTS_PDF_PDF_WRITER_H_
