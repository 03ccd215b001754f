// The drawing side of the writer: text and the path, graphics-state and colour operators that
// append to the open page's content stream.
#include <cmath>
#include <cstdint>
#include <utility>

#include "documents/pdf/pdf_number.h"
#include "documents/pdf/pdf_writer.h"

namespace morvento::documents::pdf {

namespace {

constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kPageNumberMark = "#pagenumber#";
constexpr double kRectangleOrigin = 700;  // Pdf_Rect measures y as 700 − y
constexpr double kPi = 3.14159265358979;

std::string Num(double v) { return PlainNumber(v); }
std::string Int(std::int64_t v) { return std::to_string(v); }

}  // namespace

// ---- text ---------------------------------------------------------------------------------

std::string TPdf::PdfStringB(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (char c : text) {
    if (c == '\\' || c == '(' || c == ')') out.push_back('\\');
    out.push_back(c);
  }
  return out;
}

// Only the first #pagenumber# is replaced, with the current page number; on page 3, "Page
// #pagenumber#" becomes "Page 3". A text that is empty after this step draws nothing, not even its
// underline or overline.
void TPdf::PdfAtSay(std::string_view text, std::optional<double> y_given, double x) {
  std::string line(text);
  if (const std::size_t mark = line.find(kPageNumberMark); mark != std::string::npos) {
    line.replace(mark, kPageNumberMark.size(), Int(report_.page));
  }
  if (line.empty()) return;
  // Without a given y, the text sits on the current report line.
  const double y = y_given.value_or(report_.report_line);
  if (report_.underline) PdfUnder(line, line.size(), x, y);
  if (report_.overline) PdfOver(line, line.size(), x, y);

  PdfReport& r = report_;
  // The font is registered before FontPosition is asked for its place, so the /Fo name always
  // points at a font the document will write.
  RegisterFont(r.font);  // text before any font selection still names a written font
  std::string op;
  op.append(kCrLf).append("BT ");
  // Tf is emitted only when the font or size differs from the last one this method set, so
  // repeated text in one font carries no font operator.
  if (r.font != r.previous_font || r.font_size != r.previous_font_size) {
    // Fonts are named /Fo plus their 1-based place in the fonts list, not their font number.
    op.append("/Fo").append(Int(FontPosition(r.font))).append(" ");
    op.append(FormatPicture(r.font_size, kFontSizePicture)).append(" Tf ");
    r.previous_font = r.font;
    r.previous_font_size = r.font_size;
  }
  op.append(FormatPicture(x, kCoordinatePicture)).append(" ");
  op.append(FormatPicture(y, kCoordinatePicture)).append(" Td (");
  op.append(PdfStringB(line)).append(") Tj ET");
  r.page_buffer.append(op);
}

// The whole text is measured whatever `length` says: callers pass 0 or the text's length, and
// underlines and overlines must span the text that is drawn.
double TPdf::PdfStrWidth(std::string_view text, [[maybe_unused]] std::size_t length,
                         double font_size) const {
  const std::string name = PdfGetFontInfoName();
  // Width record 1 is Times and 2 is Helvetica; every other family, the barcode face included, is
  // measured with record 3.
  const int record = name == "Times" ? 1 : name == "Helvetica" ? 2 : 3;
  const int style = PdfGetFontInfoStyle();
  double width = 0;
  for (char c : text) {
    // Each space adds one extra point on top of its glyph width. At size 10, "a b" measures 1 + 10
    // × (width of a + space + b) / 1000.
    if (c == ' ') width += 1;
    width += font_size * report_.font_widths.Width(record, static_cast<unsigned char>(c), style) /
             1000.0;
  }
  return width;
}

// The q/Q pair around the line keeps its width, cap and dash settings from reaching any drawing
// that follows on the page.
void TPdf::AppendLine(double x1, double y1, double x2, double y2) {
  PdfSave();
  PdfSetLineWidth(1);
  PdfSetLineCap(0);
  PdfSetDash(0, 0);
  PdfMoveTo(x1, y1);
  PdfLineTo(x2, y2);
  PdfStroke();
  PdfRestore();
}

void TPdf::PdfUnder(std::string_view text, std::size_t length, double x, double y) {
  const double w = PdfStrWidth(text, length, report_.font_size);
  // A text that measures zero gets no line at all.
  if (w != 0) AppendLine(x, y, x + w, y);
}

// The overline runs along the top of the em box, one font size above the baseline.
void TPdf::PdfOver(std::string_view text, std::size_t length, double x, double y) {
  const double w = PdfStrWidth(text, length, report_.font_size);
  const double o = report_.font_size;
  if (w != 0) AppendLine(x, y + o, x + w, y + o);
}

bool TPdf::SetUnderline(bool on) { return std::exchange(report_.underline, on); }
bool TPdf::SetOverline(bool on) { return std::exchange(report_.overline, on); }

// ---- paths and graphics state --------------------------------------------------------------

void TPdf::PdfMoveTo(double x, double y) {
  report_.page_buffer.append(kCrLf).append(Num(x) + " " + Num(y) + " m").append(kCrLf);
}

void TPdf::PdfLineTo(double x, double y) {
  report_.page_buffer.append(kCrLf).append(Num(x) + " " + Num(y) + " l").append(kCrLf);
}

void TPdf::PdfStroke() { report_.page_buffer.append("S").append(kCrLf); }

// Unlike the other operators, y is flipped against 700, so y = 100 is written as 600; width and
// height pass through unchanged.
void TPdf::PdfRect(double x, double y, double width, double height) {
  report_.page_buffer.append(kCrLf)
      .append(Num(x) + " " + Num(kRectangleOrigin - y) + " " + Num(width) + " " + Num(height) +
              "  re")
      .append(kCrLf);
}

void TPdf::PdfSetLineWidth(double width) {
  report_.page_buffer.append(kCrLf).append(Num(width) + " w").append(kCrLf);
}

void TPdf::PdfSetLineCap(int cap) {
  report_.page_buffer.append(kCrLf).append(Int(cap) + " J").append(kCrLf);
}

void TPdf::PdfSetDash(double dash, double gap) {
  report_.page_buffer.append(kCrLf);
  // Zero dash and zero gap give the solid pattern; any other pair gives a single dash-and-gap
  // pattern with phase 0.
  if (dash == 0 && gap == 0) {
    report_.page_buffer.append("[] 0 d");
  } else {
    report_.page_buffer.append("[" + Num(dash) + " " + Num(gap) + "]0 d");
  }
}

// With append false, the operator is only returned, so a caller can build text of its own without
// touching the page.
std::string TPdf::PdfSave(bool append) {
  std::string op = "\r\nq";
  if (append) report_.page_buffer.append(op);
  return op;
}

std::string TPdf::PdfRestore(bool append) {
  std::string op = "\r\nQ ";
  if (append) report_.page_buffer.append(op);
  return op;
}

std::string TPdf::PdfScale(double sx, double sy, bool append) {
  std::string op = "\r\n" + Num(sx) + " 0 0 " + Num(sy) + " 0 0 cm";
  if (append) report_.page_buffer.append(op);
  return op;
}

void TPdf::PdfTranslate(double tx, double ty) {
  // A zero shift writes nothing, since the matrix would change nothing.
  if (tx == 0 && ty == 0) return;
  report_.page_buffer.append("\r\n 1 0 0 1 " + Num(tx) + " " + Num(ty) + " cm");
}

void TPdf::PdfRotate(double degrees) {
  if (degrees == 0) return;
  // The degrees become radians for a cos, sin, −sin, cos matrix, which turns later drawing
  // counterclockwise in PDF's upward y space.
  const double r = degrees * kPi / 180;
  const double c = std::cos(r), s = std::sin(r);
  report_.page_buffer.append("\r\n" + Num(c) + " " + Num(s) + " " + Num(-s) + " " + Num(c) +
                             " 0 0 cm");
}

void TPdf::PdfClosePath() { report_.page_buffer.append("\r\nh"); }
void TPdf::PdfEndPath() { report_.page_buffer.append("\r\nn"); }

void TPdf::PdfCurveTo(double x1, double y1, double x2, double y2, double x3, double y3) {
  std::string op = "\r\n" + Num(x1) + " " + Num(y1) + " ";
  // When the second control point is the end point, the shorter y operator is written with only
  // the first control point and the end point.
  if (x2 == x3 && y2 == y3) {
    op += Num(x3) + " " + Num(y3) + " y";
  } else {
    op += Num(x2) + " " + Num(y2) + " " + Num(x3) + " " + Num(y3) + " c";
  }
  report_.page_buffer.append(op);
}

namespace {
// Each channel is taken on a 0 to 255 scale and divided into PDF's 0 to 1 range: 255 gives 1, and
// 128 gives about 0.502.
std::string ColourTriple(double red, double green, double blue) {
  return FormatPicture(red / 255, kColourPicture) + " " +
         FormatPicture(green / 255, kColourPicture) + " " +
         FormatPicture(blue / 255, kColourPicture);
}
}  // namespace

void TPdf::PdfSetRgbColor(double red, double green, double blue) {
  const std::string rgb = ColourTriple(red, green, blue);
  // The same colour goes to both fill (rg) and stroke (RG), so text, rectangles and lines all
  // change together.
  report_.page_buffer.append("\r\n" + rgb + " rg \r\n" + rgb + " RG ");
}

void TPdf::PdfSetRgbColorFill(double red, double green, double blue) {
  report_.page_buffer.append("\r\n" + ColourTriple(red, green, blue) + " rg ");
}

}  // namespace morvento::documents::pdf
