/*
 * Drives the PDF writer through its public calls and checks the written file, mostly byte for byte
 * against layouts built here. When the host tools are present, it also checks the file with qpdf
 * and text extraction. ExpectedPdf collects objects with their start offsets, and Finish derives
 * the cross-reference table and trailer from them, so a test only gives each object's text.
 * PdfWriterTest opens a writer on a fresh file in a per-test temporary folder, and Content cuts
 * one stream's bytes out of a written file by object number. Each test reads the file back only
 * after PdfClose.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <map>
#include <string>

#include "common/temp_dir.h"
#include "documents/pdf/pdf_number.h"
#include "documents/pdf/pdf_writer.h"
#include "documents/pdf_test_support.h"
#include "platform/platform_error.h"

namespace morvento::documents::pdf {
namespace {

using morvento::testing::PassesQpdfCheck;
using morvento::testing::PdfTestEnvironment;
using morvento::testing::PdfText;
using morvento::testing::ReadBytes;
using morvento::testing::TempDir;

// Builds the expected file object by object, remembering where each one starts, as an
// independent account of the layout the writer must produce.
class ExpectedPdf {
 public:
  // The header is the first bytes of the file, so every offset recorded later is an absolute file
  // position.
  ExpectedPdf() { bytes_ = "%PDF-1.3\r\n"; }
  // The offset is taken as the current length before appending, so objects may be added in any
  // order of numbers. Adding a number twice keeps only the later offset.
  void Object(int number, const std::string& text) {
    offsets_[number] = bytes_.size();
    bytes_ += text;
  }
  // Bytes that belong to no object, so no offset is kept for them.
  void Raw(const std::string& text) { bytes_ += text; }
  // The info object is followed by the catalog and outlines, so Size is info + 3, covering numbers
  // 0 to info + 2. With info 7, the table has 10 entries: entry 0 is the free head and entries 1
  // to 9 come from offsets_. at() throws if any of them was never added.
  std::string Finish(int info) {
    bytes_ += "\r\n";
    const std::size_t xref = bytes_.size();
    const int size = info + 3;
    bytes_ += "xref\r\n0 " + std::to_string(size) + "\r\n0000000000 65535 f\r\n";
    for (int k = 1; k < size; ++k) {
      char entry[32];
      // Ten zero-padded digits plus " 00000 n\r\n" make each entry the fixed 20 bytes a
      // cross-reference line takes.
      std::snprintf(entry, sizeof entry, "%010zu 00000 n\r\n", offsets_.at(k));
      bytes_ += entry;
    }
    // Root is info + 1, the catalog. startxref is the position of the "xref" keyword, taken after
    // the blank line appended first.
    bytes_ += "trailer << /Size " + std::to_string(size) + " /Root " + std::to_string(info + 1) +
              " 0 R /Info " + std::to_string(info) + " 0 R >>\r\nstartxref\r\n" +
              std::to_string(xref) + "\r\n%%EOF\r\n";
    return bytes_;
  }

 private:
  std::string bytes_;
  std::map<int, std::size_t> offsets_;
};

// A page object refers to the two objects after it: n + 1 for its resources and n + 2 for its
// content stream. The pages tree is always object 1. For page 2 that gives resources 3 and
// contents 4.
std::string Page(int n, const char* box) {
  return std::to_string(n) + " 0 obj\r\n<<\r\n/Type /Page /Parent 1 0 R\r\n/Resources " +
         std::to_string(n + 1) + " 0 R\r\n/MediaBox [ 0 0 " + box + " ]\r\n/Contents " +
         std::to_string(n + 2) + " 0 R\r\n>>\r\nendobj\r\n";
}

// The info object, with empty text fields and the creation stamp the writer puts in these tests.
std::string Tail(int info) {
  const std::string i = std::to_string(info);
  return i +
         " 0 obj\r\n<< /Title ()\r\n/Producer ()\r\n/Author ()\r\n/Creator ()\r\n/Subject ()\r\n"
         "/Keywords ()\r\n/CreationDate (D:20260304050607)\r\n>>\r\nendobj\r\n";
}

class PdfWriterTest : public ::testing::Test {
 protected:
  // A failed creation is recorded as a test failure rather than aborting, and the null pointer is
  // returned as is.
  std::unique_ptr<TPdf> NewA4Portrait() {
    auto pdf = TPdf::New(t_.env, path_, 200, 595, 842);
    EXPECT_NE(pdf, nullptr);
    return pdf;
  }
  // The content stream of page object `page` (uncompressed documents).
  std::string Content(const std::string& file, int contents_object) {
    // The leading CRLF anchors the match to an object's start, so "\r\n4 0 obj" cannot match
    // inside "14 0 obj". "/Length" singles out the stream object.
    const std::string head = "\r\n" + std::to_string(contents_object) + " 0 obj << /Length ";
    const std::size_t at = file.find(head);
    // 8 skips "stream\r\n". The stream ends before the CRLF that precedes "endstream".
    const std::size_t start = file.find("stream\r\n", at) + 8;
    return file.substr(start, file.find("\r\nendstream", start) - start);
  }

  TempDir dir_;
  // dir_ is declared first, so it exists before its File call builds path_; reordering the members
  // would break this.
  std::string path_ = dir_.File("out.pdf");
  PdfTestEnvironment t_;
};

TEST_F(PdfWriterTest, OnePageOneFontDocumentIsWrittenByteForByte) {
  auto pdf = NewA4Portrait();
  pdf->PdfNewPage();
  pdf->PdfAtSay("Hello", 700, 72);
  pdf->PdfClose();

  // After PdfNewPage the current font is Times 10, so the first text carries a Tf with the name
  // Fo1.
  const std::string content = "\r\nBT /Fo1 10.00 Tf 72.00 700.00 Td (Hello) Tj ET";
  ExpectedPdf e;
  e.Object(2, Page(2, "595.00 842.00"));
  e.Object(3,
           "3 0 obj\r\n<<\r\n/ColorSpace << /DeviceRGB /DeviceGray >>\r\n"
           "/ProcSet [ /PDF /Text /ImageB /ImageC ]\r\n/Font\r\n<<\r\n/Fo1 6 0 R\r\n>>\r\n>>\r\n"
           "endobj\r\n");
  e.Object(4, "4 0 obj << /Length 5 0 R \r\n\r\n>>\r\nstream\r\n" + content +
                  "\r\nendstream\r\nendobj\r\n");
  // The stream's /Length refers to object 5, written after the stream and holding content.size()
  // as a plain number.
  e.Object(5, "5 0 obj\r\n" + std::to_string(content.size()) + "\r\nendobj\r\n");
  e.Object(6,
           "6 0 obj\r\n<<\r\n/Type /Font\r\n/Subtype /Type1\r\n/Name /Fo1\r\n"
           "/BaseFont /Times-Roman\r\n/Encoding /WinAnsiEncoding\r\n>>\r\nendobj\r\n");
  // The pages tree is written after the pages it lists, although it holds number 1. The map in
  // ExpectedPdf sorts offsets by number regardless.
  e.Object(1, "1 0 obj\r\n<<\r\n/Type /Pages /Count 1\r\n/Kids [ 2 0 R ]\r\n>>\r\nendobj\r\n");
  // Info takes the next number after the font (7), then catalog 8 and outlines 9, so Finish(7)
  // yields Size 10.
  e.Object(7, Tail(7));
  e.Object(8, "8 0 obj\r\n<< /Type /Catalog /Pages 1 0 R /Outlines 9 0 R >>\r\nendobj\r\n");
  e.Object(9, "9 0 obj\r\n<< /Type /Outlines /Count 0 >>\r\nendobj\r\n");
  EXPECT_EQ(ReadBytes(path_), e.Finish(7));
  SKIP_WITHOUT_HOST_CHECKERS();
  EXPECT_TRUE(PassesQpdfCheck(path_));
  EXPECT_NE(PdfText(path_).find("Hello"), std::string::npos);
}

// Objects 2 to 6 are the page, its resources, contents, length and font, so info is 7 and Size
// stays 10. An object 10 would mean PdfClose emitted the closed page a second time.
TEST_F(PdfWriterTest, ClosedPageIsNotWrittenAgainByDocumentClose) {
  auto pdf = NewA4Portrait();
  pdf->PdfNewPage();
  pdf->PdfAtSay("one", 700, 72);
  pdf->PdfClosePage();
  pdf->PdfClose();
  const std::string file = ReadBytes(path_);
  EXPECT_EQ(file.find("10 0 obj"), std::string::npos) << "a second, orphan page was written";
  EXPECT_NE(file.find("trailer << /Size 10 /Root 8 0 R /Info 7 0 R >>"), std::string::npos);
  SKIP_WITHOUT_HOST_CHECKERS();
  EXPECT_TRUE(PassesQpdfCheck(path_));
}

// Helvetica with style 1 becomes Helvetica-Bold under Fo2, object 7. The repeated Helvetica call
// and the lower-case "times" resolve to existing entries, so each font appears once in the
// resource dictionary.
TEST_F(PdfWriterTest, RepeatedFontSelectionsShareOneNameListedOnce) {
  auto pdf = NewA4Portrait();
  pdf->PdfNewPage();                    // Times 10: font 6
  pdf->PdfSetFont("Helvetica", 1, 12);  // font 7
  pdf->PdfAtSay("bold", 700, 72);
  pdf->PdfSetFont("Helvetica", 1, 12);
  pdf->PdfSetFont("times", 0, 10);
  pdf->PdfAtSay("roman", 680, 72);
  pdf->PdfClose();
  const std::string file = ReadBytes(path_);
  EXPECT_NE(file.find("/Font\r\n<<\r\n/Fo1 6 0 R\r\n/Fo2 7 0 R\r\n>>\r\n>>"), std::string::npos);
  EXPECT_NE(file.find("/Name /Fo2\r\n/BaseFont /Helvetica-Bold\r\n"), std::string::npos);
  EXPECT_EQ(Content(file, 4),
            "\r\nBT /Fo2 12.00 Tf 72.00 700.00 Td (bold) Tj ET"
            "\r\nBT /Fo1 10.00 Tf 72.00 680.00 Td (roman) Tj ET");
  SKIP_WITHOUT_HOST_CHECKERS();
  EXPECT_TRUE(PassesQpdfCheck(path_));
}

// Page 1 uses objects 2 to 6 (its font included). Page 2 then takes 7 for the page, 8 for
// resources and 9 for contents, which is why the second stream is read from object 9.
TEST_F(PdfWriterTest, FontOperatorIsWrittenOnlyWhenFontOrSizeChangesAndOnEveryNewPage) {
  auto pdf = NewA4Portrait();
  pdf->PdfNewPage();
  pdf->PdfAtSay("a", 700, 72);
  pdf->PdfAtSay("b", 690, 72);  // same font and size: no Tf
  pdf->PdfSetFont("Times", 0, 8);
  pdf->PdfAtSay("c", 680, 72);  // size changed
  pdf->PdfNewPage();
  // 72.5 is printed with the two-decimal picture as 72.50. Tf returns because a new page forgets
  // the font last written, although 8 points is still current.
  pdf->PdfAtSay("d", 700, 72.5);  // new page: Tf again
  pdf->PdfClose();
  const std::string file = ReadBytes(path_);
  EXPECT_EQ(Content(file, 4),
            "\r\nBT /Fo1 10.00 Tf 72.00 700.00 Td (a) Tj ET"
            "\r\nBT 72.00 690.00 Td (b) Tj ET"
            "\r\nBT /Fo1 8.00 Tf 72.00 680.00 Td (c) Tj ET");
  EXPECT_EQ(Content(file, 9), "\r\nBT /Fo1 8.00 Tf 72.50 700.00 Td (d) Tj ET");
  SKIP_WITHOUT_HOST_CHECKERS();
  EXPECT_TRUE(PassesQpdfCheck(path_));
}

// Pages sit at objects 2, 7 and 11, so the third page's content is object 13. Only the first
// #pagenumber# is replaced. Parentheses and backslashes are escaped with a backslash.
TEST_F(PdfWriterTest, TextIsEscapedAndPageNumberFilledIn) {
  auto pdf = NewA4Portrait();
  for (int page = 1; page <= 3; ++page) {
    pdf->PdfNewPage();
    pdf->PdfAtSay("Page #pagenumber# of (3) \\ #pagenumber#", 700, 72);
  }
  // The empty text goes to page 3, whose stream must still hold only the one line.
  pdf->PdfAtSay("", 600, 72);  // writes nothing
  pdf->PdfClose();
  const std::string file = ReadBytes(path_);
  EXPECT_EQ(Content(file, 13),
            "\r\nBT /Fo1 10.00 Tf 72.00 700.00 Td (Page 3 of \\(3\\) \\\\ #pagenumber#) Tj ET");
  SKIP_WITHOUT_HOST_CHECKERS();
  EXPECT_TRUE(PassesQpdfCheck(path_));
  EXPECT_NE(PdfText(path_, 3).find("Page 3 of (3) \\ #pagenumber#"), std::string::npos);
}

// LEG maps to 612 x 1008. "L" swaps width and height, as the two A4 cases show.
TEST_F(PdfWriterTest, PageSizeAndOrientationSetTheMediaBox) {
  struct Case {
    std::string size, orientation, box;
  };
  const Case cases[] = {
      {"A4", "L", "842.00 595.00"},   {"A4", "P", "595.00 842.00"},
      {"LEG", "P", "612.00 1008.00"}, {"B5", "P", "612.00 792.00"},  // unknown: LETTER
      {"A5", "P", "595.00 421.00"},
  };
  for (const Case& c : cases) {
    // Each case writes a new writer to the same path, replacing the previous case's file before it
    // is read.
    auto pdf = NewA4Portrait();
    NewPageOptions options;
    options.size_name = c.size;
    options.orientation = c.orientation;
    pdf->PdfNewPage(options);
    pdf->PdfAtSay("x", 100, 100);
    pdf->PdfClose();
    EXPECT_NE(ReadBytes(path_).find("/MediaBox [ 0 0 " + c.box + " ]"), std::string::npos)
        << c.size << " " << c.orientation;
    // Tested inside the loop instead of skipping, so every case still checks its MediaBox on hosts
    // without the tools.
    if (morvento::testing::HostCheckersRun()) EXPECT_TRUE(PassesQpdfCheck(path_));
  }
}

TEST_F(PdfWriterTest, NewWithLandscapeDimensionsStartsA4Landscape) {
  // GetPageType takes width then height and names the page from them, as the two calls below show.
  auto pdf = TPdf::New(t_.env, path_);  // 842 x 595
  EXPECT_EQ(pdf->report().page_size, "A4");
  EXPECT_EQ(pdf->report().page_orientation, "L");
  EXPECT_EQ(TPdf::GetPageType(612, 1008), "LEGAL");
  EXPECT_EQ(TPdf::GetPageType(1190, 842), "A3");
}

TEST_F(PdfWriterTest, UncompressedLengthObjectHoldsTheContentLength) {
  auto pdf = NewA4Portrait();
  pdf->PdfNewPage();
  pdf->PdfMoveTo(18, 803);
  pdf->PdfLineTo(577.25, 803);
  pdf->PdfStroke();
  pdf->PdfClose();
  const std::string file = ReadBytes(path_);
  const std::string content = Content(file, 4);
  EXPECT_EQ(content, "\r\n18 803 m\r\n\r\n577.25 803 l\r\nS\r\n");
  EXPECT_NE(file.find("5 0 obj\r\n" + std::to_string(content.size()) + "\r\nendobj"),
            std::string::npos);
  EXPECT_EQ(file.find("/Filter"), std::string::npos);
  SKIP_WITHOUT_HOST_CHECKERS();
  EXPECT_TRUE(PassesQpdfCheck(path_));
}

// The uncompressed run fixes the expected stream. The compressed run must inflate to exactly those
// bytes. The first writer is destroyed at the end of the block before the same path is written
// again.
TEST_F(PdfWriterTest, CompressedContentInflatesToThePageText) {
  std::string plain;
  {
    auto pdf = NewA4Portrait();
    pdf->PdfNewPage();
    for (int i = 0; i < 20; ++i) pdf->PdfAtSay("line " + std::to_string(i), 800 - 12 * i, 72);
    pdf->PdfClose();
    plain = Content(ReadBytes(path_), 4);
  }
  auto pdf = NewA4Portrait();
  pdf->PdfCompLevel(6);
  pdf->PdfNewPage();
  for (int i = 0; i < 20; ++i) pdf->PdfAtSay("line " + std::to_string(i), 800 - 12 * i, 72);
  pdf->PdfClose();
  const std::string file = ReadBytes(path_);
  ASSERT_NE(file.find("4 0 obj << /Length 5 0 R \r\n/Filter/FlateDecode\r\n>>\r\nstream\r\n"),
            std::string::npos);
  const std::string packed = Content(file, 4);
  // With compression, the length object counts the compressed bytes, not the text.
  EXPECT_NE(file.find("5 0 obj\r\n" + std::to_string(packed.size()) + "\r\nendobj"),
            std::string::npos);
  // A 16-byte margin lets a slightly longer inflation complete and show up as a mismatch instead
  // of an error code.
  std::string inflated(plain.size() + 16, '\0');
  uLongf size = inflated.size();
  ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(inflated.data()), &size,
                       reinterpret_cast<const Bytef*>(packed.data()), packed.size()),
            Z_OK);
  // uncompress stores the real output length in size, so the unused margin is cut off here.
  inflated.resize(size);
  EXPECT_EQ(inflated, plain);
  SKIP_WITHOUT_HOST_CHECKERS();
  EXPECT_TRUE(PassesQpdfCheck(path_));
  EXPECT_NE(PdfText(path_).find("line 19"), std::string::npos);
}

TEST_F(PdfWriterTest, PathAndStateOperatorsAreWrittenAsDescribed) {
  auto pdf = NewA4Portrait();
  pdf->PdfNewPage();
  // Measured after PdfNewPage, so only the operators written below are compared.
  const std::size_t start = pdf->report().page_buffer.size();
  pdf->PdfRect(10, 100, 50, 20);
  pdf->PdfSetLineWidth(0.5);
  pdf->PdfSetLineCap(1);
  pdf->PdfSetDash(3, 2);
  pdf->PdfSetDash(0, 0);
  // A zero translate and a zero rotation write nothing. The 90-degree rotation gives cos 6.1e-17,
  // which PlainNumber prints as 0. Dash (0, 0) writes the solid pattern. A curve whose second
  // control point equals its end point is written as "y" with four numbers.
  pdf->PdfTranslate(0, 0);
  pdf->PdfTranslate(5, -7.5);
  pdf->PdfRotate(0);
  pdf->PdfRotate(90);
  pdf->PdfCurveTo(1, 2, 3, 4, 3, 4);
  pdf->PdfCurveTo(1, 2, 3, 4, 5, 6);
  pdf->PdfClosePath();
  pdf->PdfEndPath();
  // Colour parts are divided by 255 with four decimals, so 128 gives 0.5020 and 51 gives 0.2000.
  // The stroke call writes both rg and RG, while the fill call writes only rg.
  pdf->PdfSetRgbColor(255, 0, 128);
  pdf->PdfSetRgbColorFill(0, 51, 255);
  // Called with false, these return their operator text instead of appending it, which is why none
  // of them shows in the buffer below.
  EXPECT_EQ(pdf->PdfSave(false), "\r\nq");
  EXPECT_EQ(pdf->PdfRestore(false), "\r\nQ ");
  EXPECT_EQ(pdf->PdfScale(2, 0.5, false), "\r\n2 0 0 0.5 0 0 cm");
  EXPECT_EQ(pdf->report().page_buffer.substr(start),
            "\r\n10 600 50 20  re\r\n"
            "\r\n0.5 w\r\n"
            "\r\n1 J\r\n"
            "\r\n[3 2]0 d"
            "\r\n[] 0 d"
            "\r\n 1 0 0 1 5 -7.5 cm"
            "\r\n0 1 -1 0 0 0 cm"
            "\r\n1 2 3 4 y"
            "\r\n1 2 3 4 5 6 c"
            "\r\nh"
            "\r\nn"
            "\r\n1.0000 0.0000 0.5020 rg \r\n1.0000 0.0000 0.5020 RG "
            "\r\n0.0000 0.2000 1.0000 rg ");
  pdf->PdfClose();
  SKIP_WITHOUT_HOST_CHECKERS();
  EXPECT_TRUE(PassesQpdfCheck(path_));
}

TEST(PdfNumberTest, PicturesAndPlainNumbers) {
  EXPECT_EQ(FormatPicture(595, kCoordinatePicture), "595.00");
  // 72.125 rounds half up to 72.13. A value wider than the picture, like 12345.5, is widened
  // rather than filled with asterisks.
  EXPECT_EQ(FormatPicture(72.125, kCoordinatePicture), "72.13");
  EXPECT_EQ(FormatPicture(-3.5, kCoordinatePicture), "-3.50");
  EXPECT_EQ(FormatPicture(12345.5, kCoordinatePicture), "12345.50");  // never asterisks
  EXPECT_EQ(FormatPicture(10, kFontSizePicture), "10.00");
  EXPECT_EQ(FormatPicture(128.0 / 255, kColourPicture), "0.5020");
  EXPECT_EQ(PlainNumber(18), "18");
  // Tiny values of either sign print as "0", never "-0" or in exponent form. 1e7 prints in full,
  // and other values keep at most four rounded decimals.
  EXPECT_EQ(PlainNumber(-0.00001), "0");
  EXPECT_EQ(PlainNumber(6.123456e-17), "0");
  EXPECT_EQ(PlainNumber(1e7), "10000000");
  EXPECT_EQ(PlainNumber(0.12345), "0.1235");
}

TEST_F(PdfWriterTest, TextWidthComesFromTheGeneratedWidthTable) {
  auto pdf = NewA4Portrait();
  // Width tests need the generated width table. Without it the test is skipped, not failed.
  if (pdf->report().font_widths.records() != 3) {
    GTEST_SKIP() << "fonts.dat was not generated in " << t_.env.fonts_file;
  }
  pdf->PdfNewPage();
  // Times-Roman: "A" 722, "a" 444; every blank adds one point besides its 250.
  EXPECT_DOUBLE_EQ(pdf->PdfStrWidth("Aa a", 0, 10), (722 + 444 + 250 + 444) / 100.0 + 1);
  EXPECT_DOUBLE_EQ(pdf->PdfStrWidth("Aa a", 1, 10), 19.6);  // the length never cuts
  pdf->PdfSetFont("Courier", 3, 12);
  // Courier glyphs are all 600/1000 wide, so each byte adds 7.2 at size 12.
  EXPECT_DOUBLE_EQ(pdf->PdfStrWidth("\xe9\x80", 0, 12), 2 * 7.2);  // é and the euro sign
  pdf->PdfSetFont("Helvetica", 1, 10);
  EXPECT_DOUBLE_EQ(pdf->PdfStrWidth("W", 0, 10), 9.44);
}

TEST_F(PdfWriterTest, UnderlineAndOverlineFollowTheText) {
  auto pdf = NewA4Portrait();
  if (pdf->report().font_widths.records() != 3) {
    GTEST_SKIP() << "fonts.dat was not generated in " << t_.env.fonts_file;
  }
  pdf->PdfNewPage();
  // SetUnderline returns the previous state: false first, then true.
  EXPECT_FALSE(pdf->SetUnderline(true));
  EXPECT_TRUE(pdf->SetUnderline(true));
  pdf->SetOverline(true);
  pdf->PdfAtSay("Aa", 700, 72);  // 11.66 points wide in Times 10
  const std::string line = "\r\nq\r\n1 w\r\n\r\n0 J\r\n\r\n[] 0 d";
  // Each rule is wrapped in q/Q with width 1, butt cap and solid dash, and drawn before the text.
  // Both start at x 72 and end at 72 + 11.66 = 83.66. The underline sits on the baseline 700 and
  // the overline one font size higher, at 710.
  EXPECT_EQ(pdf->report().page_buffer, line + "\r\n72 700 m\r\n\r\n83.66 700 l\r\nS\r\n\r\nQ " +
                                           line +
                                           "\r\n72 710 m\r\n\r\n83.66 710 l\r\nS\r\n\r\nQ "
                                           "\r\nBT /Fo1 10.00 Tf 72.00 700.00 Td (Aa) Tj ET");
  pdf->PdfClose();
  SKIP_WITHOUT_HOST_CHECKERS();
  EXPECT_TRUE(PassesQpdfCheck(path_));
}

TEST_F(PdfWriterTest, LinesPerInchAndFontInfo) {
  auto pdf = NewA4Portrait();
  // 8 and 48 are kept, while 5, 1.5 and 21 each fall back to 6.
  const std::pair<double, int> lpi[] = {{8, 8}, {48, 48}, {5, 6}, {1.5, 6}, {21, 6}};
  for (auto [given, taken] : lpi) {
    pdf->PdfSetLpi(given);
    EXPECT_EQ(pdf->report().lines_per_inch, taken) << given;
  }
  // An unknown family name falls back to Courier but keeps the given style.
  pdf->PdfSetFont("Arial", 2, 9);
  EXPECT_EQ(pdf->PdfGetFontInfoName(), "Courier");
  EXPECT_EQ(pdf->PdfGetFontInfoStyle(), 2);
  pdf->PdfSetFont("HELVETICA", 7, 9);  // style outside 0..3: regular
  EXPECT_EQ(pdf->report().font, 5);
  // Before any page the number is 0. PdfPageNum(4) sets it to 4 and returns it.
  EXPECT_EQ(pdf->PdfPageNum(), 0);
  EXPECT_EQ(pdf->PdfPageNum(4), 4);
}

// The empty middle page still takes objects 7 to 10, so the third page is object 11 and the count
// is 3.
TEST_F(PdfWriterTest, EmptyPageBetweenPagesIsWrittenAndCounted) {
  auto pdf = NewA4Portrait();
  pdf->PdfNewPage();
  pdf->PdfAtSay("first", 700, 72);
  pdf->PdfNewPage();  // left empty
  pdf->PdfNewPage();
  pdf->PdfAtSay("third", 700, 72);
  pdf->PdfClose();
  EXPECT_NE(ReadBytes(path_).find("/Type /Pages /Count 3\r\n/Kids [ 2 0 R 7 0 R 11 0 R ]"),
            std::string::npos);
  SKIP_WITHOUT_HOST_CHECKERS();
  EXPECT_TRUE(PassesQpdfCheck(path_));
  EXPECT_NE(PdfText(path_, 3).find("third"), std::string::npos);
}

// With no page, the tree lists no kids. Info, catalog and outlines become 2, 3 and 4, giving Size
// 5.
TEST_F(PdfWriterTest, DocumentClosedBeforeAnyPageIsStillWellFormed) {
  auto pdf = NewA4Portrait();
  pdf->PdfClose();
  pdf->PdfClose();  // a second close writes nothing more
  const std::string file = ReadBytes(path_);
  EXPECT_NE(file.find("1 0 obj\r\n<<\r\n/Type /Pages /Count 0\r\n/Kids [ ]"), std::string::npos);
  // Checking the end of the file shows that the second close appended nothing after %%EOF.
  EXPECT_TRUE(file.ends_with("trailer << /Size 5 /Root 3 0 R /Info 2 0 R >>\r\nstartxref\r\n" +
                             std::to_string(file.find("xref\r\n")) + "\r\n%%EOF\r\n"));
  SKIP_WITHOUT_HOST_CHECKERS();
  EXPECT_TRUE(PassesQpdfCheck(path_));
}

TEST_F(PdfWriterTest, FileThatCannotBeCreatedGivesNoWriter) {
  std::string error;
  // Creation fails when the folder does not exist: New returns null, and the error names the path.
  EXPECT_EQ(TPdf::New(t_.env, dir_.File("missing/folder/x.pdf"), 200, 595, 842, &error), nullptr);
  EXPECT_NE(error.find("missing/folder/x.pdf"), std::string::npos) << error;
}

TEST_F(PdfWriterTest, WriteFailureIsRaisedNotSwallowed) {
  // Every write to /dev/full fails with "no space left on device".
  auto pdf = TPdf::New(t_.env, "/dev/full", 200, 595, 842);
  ASSERT_NE(pdf, nullptr);
  pdf->PdfNewPage();
  pdf->PdfAtSay("lost", 700, 72);
  // The write error reaches the caller of PdfClose as a PlatformError.
  EXPECT_THROW(pdf->PdfClose(), platform::PlatformError);
}

}  // namespace
}  // namespace morvento::documents::pdf
