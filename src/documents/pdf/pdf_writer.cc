/*
 * Writes a PDF 1.3 file object by object. New opens the file and sets up the page report, while
 * PdfNewPage and the Pdf* setters record each page's settings and fonts in report_. PdfClosePage
 * writes the page, resources, contents and length objects, followed by any fonts and images first
 * used since the last close. All output goes through Write, which counts bytes so that BeginObject
 * can record each object's offset, and buffers them until Flush. PdfClose writes the page tree,
 * the information, catalog and outline objects, and the cross-reference table built from those
 * offsets.
 */
#include "documents/pdf/pdf_writer.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <stdexcept>

#include "documents/pdf/pdf_number.h"
#include "platform/platform_error.h"
#include "xbase/core/text.h"

namespace morvento::documents::pdf {

namespace {

constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kHeader = "%PDF-1.3\r\n";
constexpr std::string_view kValidLinesPerInch[] = {"1", "2",  "3",  "4",  "6",
                                                   "8", "12", "16", "24", "48"};
constexpr int kDefaultLinesPerInch = 6;
// Font numbers are base plus style 0..3, so Times takes 1–4, Helvetica 5–8 and Courier 9–12;
// kBaseFonts is indexed by number − 1.
constexpr int kTimesBase = 1;
constexpr int kHelveticaBase = 5;
constexpr int kCourierBase = 9;
constexpr int kStyles = 4;
constexpr double kPointsPerInch = 72;
// Pending output is handed to the file in pieces of about this size.
constexpr std::size_t kFlushSize = 64 * 1024;

std::string Num(double v) { return PlainNumber(v); }
std::string Int(std::int64_t v) { return std::to_string(v); }

}  // namespace

std::unique_ptr<TPdf> TPdf::New(const PdfEnvironment& env, const std::string& file_name,
                                double report_width, double page_width, double page_height,
                                std::string* error) {
  std::unique_ptr<platform::File> file;
  try {
    // An existing file is emptied; a PlatformError becomes the error text and a null result, while
    // any other exception reaches the caller.
    file = env.file_system->Open(file_name, platform::OpenMode::kCreateOrTruncate);
  } catch (const platform::PlatformError& e) {
    if (error != nullptr) *error = e.what();
    return nullptr;
  }
  std::unique_ptr<TPdf> pdf(new TPdf(env, std::move(file)));
  PdfReport& r = pdf->report_;
  r.report_width = report_width;
  r.page_width = page_width;
  r.page_height = page_height;
  r.page_size = GetPageType(page_width, page_height);
  r.page_orientation = page_height > page_width ? "P" : "L";
  // The bottom margin is counted in lines: an 842-point page at 6 lines per inch gives 842 / 72 ×
  // 6 − 1 ≈ 69.17.
  r.bottom = page_height / kPointsPerInch * r.lines_per_inch - 1;
  r.font_widths = FontWidths::Load(*env.file_system, env.fonts_file);
  // The header goes through Write, so its bytes count toward every later object offset.
  pdf->Write(kHeader);
  return pdf;
}

TPdf::TPdf(const PdfEnvironment& env, std::unique_ptr<platform::File> file)
    : env_(env), file_(std::move(file)) {}

TPdf::~TPdf() = default;

// ---- output -------------------------------------------------------------------------------

void TPdf::Write(std::string_view bytes) {
  pending_.append(bytes);
  // Bytes are counted as they enter pending_, so the count is the file offset the next byte will
  // have once flushed.
  report_.document_length += bytes.size();
  if (pending_.size() >= kFlushSize) Flush();
}

void TPdf::Flush() {
  if (pending_.empty()) return;
  // Pending bytes go at flushed_, the count already in the file, so each flush appends after the
  // previous one.
  file_->WriteAt(
      flushed_, std::span(reinterpret_cast<const std::uint8_t*>(pending_.data()), pending_.size()));
  flushed_ += pending_.size();
  pending_.clear();
}

void TPdf::BeginObject(int number) {
  // Object k may be begun only when offsets for 0..k−1 exist, so object_offsets[k] is object k's
  // offset; a skipped or repeated number throws.
  if (static_cast<std::size_t>(number) != report_.object_offsets.size()) {
    throw std::logic_error("PDF object " + Int(number) + " written out of order; expected " +
                           Int(static_cast<std::int64_t>(report_.object_offsets.size())));
  }
  report_.object_offsets.push_back(report_.document_length);
}

// ---- page setup ---------------------------------------------------------------------------

std::string TPdf::GetPageType(double first, double second) {
  for (const PageSize& size : kPageSizes) {
    // An exact match comes first, then one with the sides swapped, so a size given as height by
    // width still finds its name.
    if (size.width == first && size.height == second) return size.name;
  }
  for (const PageSize& size : kPageSizes) {
    if (size.height == first && size.width == second) return size.name;
  }
  return "";  // Pdfpagesize then falls back to the first size, "LETTER"
}

void TPdf::PdfPageSize(std::string_view size_name) {
  const PageSize* chosen = &kPageSizes[0];
  for (const PageSize& size : kPageSizes) {
    // This is a prefix match: the empty name from GetPageType matches the first entry, and a
    // shortened name picks the first size it begins.
    if (std::string_view(size.name).starts_with(size_name)) {
      chosen = &size;
      break;
    }
  }
  report_.page_size = chosen->name;
  // Landscape takes the table's height as the width and its width as the height.
  const bool landscape = report_.page_orientation == "L";
  report_.page_width = landscape ? chosen->height : chosen->width;
  report_.page_height = landscape ? chosen->width : chosen->height;
}

void TPdf::PdfPageOrient(std::string_view orientation) {
  report_.page_orientation = std::string(orientation);
  // Reapplying the size makes width and height follow the new orientation.
  PdfPageSize(report_.page_size);
}

void TPdf::PdfSetLpi(double lines_per_inch) {
  report_.lines_per_inch = kDefaultLinesPerInch;
  // Plain text makes 6.0 compare as "6"; 6.5 or 5 match nothing and leave 6.
  const std::string text = Num(lines_per_inch);
  for (std::string_view valid : kValidLinesPerInch) {
    if (text == valid) report_.lines_per_inch = static_cast<int>(lines_per_inch);
  }
  PdfPageSize(report_.page_size);
}

void TPdf::PdfSetFont(std::string_view family, int style, double size) {
  const std::string name = xbase::Upper(family);
  const int base = name.starts_with("TIMES")       ? kTimesBase
                   : name.starts_with("HELVETICA") ? kHelveticaBase
                                                   : kCourierBase;
  // A style outside 0..3 would name another family's face or none at all.
  report_.font = base + (style >= 0 && style < kStyles ? style : 0);
  report_.font_size = size;
  report_.page_fonts.push_back(report_.font);
  RegisterFont(report_.font);
}

void TPdf::RegisterFont(int font_number) {
  if (FontPosition(font_number) == 0) {
    // A font seen for the first time takes the next object number, and it is written when the page
    // is closed.
    report_.fonts.emplace_back(font_number, ++report_.next_object);
  }
}

int TPdf::FontPosition(int font_number) const {
  for (std::size_t i = 0; i < report_.fonts.size(); ++i) {
    // Positions are 1-based, so 0 means not registered; a font's position is also its /Fo number.
    if (report_.fonts[i].first == font_number) return static_cast<int>(i) + 1;
  }
  return 0;
}

std::string TPdf::PdfGetFontInfoName() const {
  // The family is read back from the current font's base name, so PdfNewPage can carry the font
  // onto the next page.
  const std::string_view base = kBaseFonts[report_.font - 1];
  if (base.starts_with("Times")) return "Times";
  if (base.starts_with("Helvetica")) return "Helvetica";
  return "Courier";
}

// This inverts the numbering: font 7 gives (7 − 1) % 4 = 2.
int TPdf::PdfGetFontInfoStyle() const { return (report_.font - 1) % kStyles; }

// The margins of a page whose report set none: one line from the top, ten units from the left,
// the bottom one line above the page height counted in lines. The values look arbitrary and are
// the business system's own: the documents place their texts against them.
void TPdf::PdfDrawHeader() {
  // Defaults apply only until margins are set, by this call or by PdfMargins, so explicit margins
  // persist over later pages.
  if (!report_.margins) return;
  report_.top = 1;
  report_.left = 10;
  report_.bottom = report_.page_height / kPointsPerInch * report_.lines_per_inch - 1;
  report_.margins = false;
}

void TPdf::PdfMargins(std::optional<double> top, std::optional<double> left,
                      std::optional<double> bottom) {
  // Only the margins given change, and clearing the flag keeps PdfDrawHeader from overwriting
  // them.
  if (top) report_.top = *top;
  if (left) report_.left = *left;
  if (bottom) report_.bottom = *bottom;
  report_.margins = false;
}

int TPdf::PdfPageNum(int page_number) {
  if (page_number > 0) report_.page = page_number;
  return report_.page;
}

void TPdf::PdfInfo(std::string_view subject, std::string_view author, std::string_view keywords,
                   std::string_view title) {
  report_.subject = subject;
  report_.author = author;
  report_.keywords = keywords;
  report_.title = title;
}

// ---- pages and the document -----------------------------------------------------------------

void TPdf::PdfNewPage(const NewPageOptions& options) {
  // Opening a page closes the one still open, so its objects are written first.
  if (page_open_) PdfClosePage();
  // Defaults are read before any setter runs, so each empty option keeps the previous page's
  // value, the font included.
  const std::string size = options.size_name.value_or(report_.page_size);
  const std::string orientation = options.orientation.value_or(report_.page_orientation);
  const double lpi = options.lines_per_inch.value_or(report_.lines_per_inch);
  const std::string family = options.font_family.value_or(PdfGetFontInfoName());
  const int style = options.font_style.value_or(PdfGetFontInfoStyle());
  const double font_size = options.font_size.value_or(report_.font_size);

  // These are cleared before PdfSetFont, so the new page's resources start with the font it sets
  // below.
  report_.page_fonts.clear();
  report_.page_images.clear();
  ++report_.page;
  page_open_ = true;
  // The size is applied with the old orientation first; PdfPageOrient then reapplies it with the
  // new one.
  PdfPageSize(size);
  PdfPageOrient(orientation);
  PdfSetLpi(lpi);
  PdfSetFont(family, style, font_size);
  PdfDrawHeader();
  report_.report_line = 0;
  report_.previous_font = 0;
  report_.previous_font_size = 0;
}

void TPdf::WritePageObject(int number) {
  report_.pages.push_back(number);
  BeginObject(number);
  Write(Int(number) + " 0 obj\r\n<<\r\n/Type /Page /Parent 1 0 R\r\n/Resources " + Int(number + 1) +
        " 0 R\r\n/MediaBox [ 0 0 " + FormatPicture(report_.page_width, kCoordinatePicture) + " " +
        FormatPicture(report_.page_height, kCoordinatePicture) + " ]\r\n/Contents " +
        Int(number + 2) + " 0 R\r\n>>\r\nendobj\r\n");
}

void TPdf::WriteResources(int number, const std::vector<int>& placed_images) {
  BeginObject(number);
  std::string text = Int(number) +
                     " 0 obj\r\n<<\r\n/ColorSpace << /DeviceRGB /DeviceGray >>\r\n"
                     "/ProcSet [ /PDF /Text /ImageB /ImageC ]";
  // A font selected, or a picture placed, several times on a page is listed once: a name may
  // appear only once in a dictionary, and every selection refers to the same object anyway.
  if (!report_.page_fonts.empty()) {
    text += "\r\n/Font\r\n<<";
    std::vector<int> listed;
    for (int font : report_.page_fonts) {
      if (std::find(listed.begin(), listed.end(), font) != listed.end()) continue;
      listed.push_back(font);
      const int position = FontPosition(font);
      text += "\r\n/Fo" + Int(position) + " " + Int(report_.fonts[position - 1].second) + " 0 R";
    }
    text += "\r\n>>";
  }
  std::vector<int> listed_images;
  for (int index : placed_images) {
    // Negative indices are left out, and each remaining picture is listed once, in first-placement
    // order; index 0 becomes /Image1.
    if (index < 0 ||
        std::find(listed_images.begin(), listed_images.end(), index) != listed_images.end()) {
      continue;
    }
    listed_images.push_back(index);
  }
  if (!listed_images.empty()) {
    text += "\r\n/XObject\r\n<<";
    for (int index : listed_images) {
      text += "\r\n/Image" + Int(index + 1) + " " + Int(report_.images[index].object) + " 0 R";
    }
    text += "\r\n>>";
  }
  text += "\r\n>>\r\nendobj\r\n";
  Write(text);
}

void TPdf::WriteContents(int number, const std::vector<int>& placed_images) {
  const bool compressed = report_.compression_level > 0;
  BeginObject(number);
  // /Length refers to the object after the stream, because the size is known only after packing.
  Write(Int(number) + " 0 obj << /Length " + Int(number + 1) + " 0 R \r\n" +
        (compressed ? "/Filter/FlateDecode\r\n>>" : "\r\n>>") + "\r\nstream\r\n");
  // Pictures lie beneath the page's text and lines, whatever the order of the calls.
  std::string content = ImageDrawingText(placed_images) + report_.page_buffer;
  if (compressed) {
    // compressBound is zlib's worst-case size, so one call fits; the buffer is then cut to the
    // size zlib reports.
    uLongf size = compressBound(content.size());
    std::string packed(size, '\0');
    // Levels above 9 are capped, and a level of 0 or below leaves the stream uncompressed.
    const int level = std::min(report_.compression_level, Z_BEST_COMPRESSION);
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &size,
                  reinterpret_cast<const Bytef*>(content.data()), content.size(), level) != Z_OK) {
      throw std::runtime_error("zlib could not compress a page");
    }
    packed.resize(size);
    content.swap(packed);
  }
  Write(content);
  Write("\r\nendstream\r\nendobj\r\n");
  BeginObject(number + 1);
  Write(Int(number + 1) + " 0 obj\r\n" + Int(static_cast<std::int64_t>(content.size())) +
        "\r\nendobj\r\n");
}

void TPdf::WriteNewFonts() {
  for (std::size_t i = 0; i < report_.fonts.size(); ++i) {
    const auto [font, object] = report_.fonts[i];
    // Only fonts numbered above current_object, which PdfClosePage has just moved past this page's
    // four objects, are new since the last close.
    if (object <= report_.current_object) continue;
    BeginObject(object);
    Write(Int(object) + " 0 obj\r\n<<\r\n/Type /Font\r\n/Subtype /Type1\r\n/Name /Fo" +
          Int(static_cast<std::int64_t>(i) + 1) + "\r\n/BaseFont /" + kBaseFonts[font - 1] +
          "\r\n/Encoding /WinAnsiEncoding\r\n>>\r\nendobj\r\n");
  }
}

void TPdf::PdfClosePage() {
  if (!page_open_ || closed_) return;
  page_open_ = false;
  // After a close, current_object is C and next_object is C + 4, so a font first set on the next
  // page gets C + 5. Closing then writes page C+1, resources C+2, contents C+3, length C+4 and
  // font C+5, and leaves current at C+5 and next at C+9.
  const int n = report_.current_object;
  WritePageObject(n + 1);
  const std::vector<int> placed_images = ResolvePageImages();
  WriteResources(n + 2, placed_images);
  WriteContents(n + 3, placed_images);
  report_.current_object = n + 4;
  WriteNewFonts();
  WriteNewImages();
  report_.current_object = report_.next_object;
  report_.next_object = report_.current_object + 4;
  report_.page_buffer.clear();
}

void TPdf::WriteDocumentTail() {
  PdfReport& r = report_;
  // The page tree, object 1, is written last, once every page is known; its offset goes straight
  // into slot 1, which must already exist, rather than through BeginObject.
  r.object_offsets[1] = r.document_length;
  std::string pages = "1 0 obj\r\n<<\r\n/Type /Pages /Count " + Int(r.page) + "\r\n/Kids [";
  for (int page : r.pages) pages += " " + Int(page) + " 0 R";
  Write(pages + " ]\r\n>>\r\nendobj\r\n");

  // The information, catalog and outlines take the three numbers after the last object;
  // BeginObject throws unless current_object is the last number written.
  const int info = r.current_object + 1;
  const platform::CivilTime t = env_.clock->Now();
  char date[32];
  std::snprintf(date, sizeof date, "%04d%02d%02d%02d%02d%02d", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  BeginObject(info);
  Write(Int(info) + " 0 obj\r\n<< /Title ()\r\n/Producer ()\r\n/Author (" + PdfStringB(r.author) +
        ")\r\n/Creator ()\r\n/Subject (" + PdfStringB(r.subject) + ")\r\n/Keywords (" +
        PdfStringB(r.keywords) + ")\r\n/CreationDate (D:" + date + ")\r\n>>\r\nendobj\r\n");
  BeginObject(info + 1);
  Write(Int(info + 1) + " 0 obj\r\n<< /Type /Catalog /Pages 1 0 R /Outlines " + Int(info + 2) +
        " 0 R >>\r\nendobj\r\n");
  BeginObject(info + 2);
  Write(Int(info + 2) + " 0 obj\r\n<< /Type /Outlines /Count 0 >>\r\nendobj\r\n");
  Write(kCrLf);

  // startxref must give the offset of the "xref" keyword, which document_length is because every
  // earlier byte went through Write.
  const std::uint64_t xref = r.document_length;
  // After info + 2 is begun, object_offsets holds info + 3 entries, so /Size matches the rows,
  // free entry 0 included.
  const int size = info + 3;
  std::string table = "xref\r\n0 " + Int(size) + "\r\n0000000000 65535 f\r\n";
  for (std::size_t k = 1; k < r.object_offsets.size(); ++k) {
    char entry[24];
    // Each row is exactly 20 bytes: a ten-digit offset, a space, a five-digit generation, a space,
    // "n" and CR LF.
    std::snprintf(entry, sizeof entry, "%010llu 00000 n\r\n",
                  static_cast<unsigned long long>(r.object_offsets[k]));
    table += entry;
  }
  table += "trailer << /Size " + Int(size) + " /Root " + Int(info + 1) + " 0 R /Info " + Int(info) +
           " 0 R >>\r\nstartxref\r\n" + Int(static_cast<std::int64_t>(xref)) + "\r\n%%EOF\r\n";
  Write(table);
}

void TPdf::PdfClose() {
  if (closed_) return;
  PdfClosePage();
  WriteDocumentTail();
  // The tail may be shorter than kFlushSize, so it is flushed explicitly before the file is
  // released.
  Flush();
  closed_ = true;
  file_.reset();
  report_ = PdfReport{};
}

}  // namespace morvento::documents::pdf
