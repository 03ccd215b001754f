/*
 * Checks TPDFDoc against the PDF its writer produces. The document takes positions measured down
 * from the top of the page and hands the writer positions measured up from the bottom. Each test
 * calls StartDoc, then StartPage, then draws, and ends with EndDoc, which releases the writer.
 * Some tests read the writer's page buffer while drawing is still going on. Others check the
 * finished file with qpdf, extract its text, or render it and sample pixels. Those host-tool
 * checks are skipped when the checkers are unavailable.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/temp_dir.h"
#include "documents/pdf/pdf_doc.h"
#include "documents/pdf_test_support.h"
#include "xbase/core/text.h"

namespace morvento::documents::pdf {
namespace {

using morvento::testing::PassesQpdfCheck;
using morvento::testing::PdfTestEnvironment;
using morvento::testing::ReadBytes;
using morvento::testing::RenderedPixel;
using morvento::testing::TempDir;
using morvento::xbase::operator""_cp1252;

class PdfDocTest : public ::testing::Test {
 protected:
  // Returns the content-stream text the writer has buffered for the current page.
  std::string Drawn() { return doc_.writer()->report().page_buffer; }

  TempDir dir_;
  PdfTestEnvironment t_;
  // The folder path ends in "/" because file names given to StartDoc are joined onto it.
  TPDFDoc doc_{t_.env, dir_.path() + "/"};
};

TEST_F(PdfDocTest, TopDownPositionsAreConvertedForTheWriter) {
  ASSERT_TRUE(doc_.StartDoc("conv.pdf"));
  doc_.StartPage();
  doc_.TextOut("x", 25, 200);
  // Text and line positions become 832 minus y, so 200 gives 632 and 29 gives 803. A picture's
  // bottom edge becomes 832 - 738 - 70 = 24.
  EXPECT_EQ(Drawn(), "\r\nBT /Fo1 10.00 Tf 25.00 632.00 Td (x) Tj ET");
  doc_.LineTo(18, 29, 577, 29);
  EXPECT_TRUE(Drawn().ends_with("\r\n18 803 m\r\n\r\n577 803 l\r\nS\r\n"));
  doc_.Rectangulo(10, 100, 50, 20);
  EXPECT_TRUE(Drawn().ends_with("\r\n10 600 50 20  re\r\nS\r\n"));
  doc_.DrawPicture(18, 738, 70, 70, dir_.File("logo.jpg"));
  const ImagePlacement& placed = doc_.writer()->report().page_images.at(0);
  EXPECT_EQ(placed.y, 24);
  EXPECT_EQ(placed.x, 18);
  EXPECT_EQ(placed.width, 70);
  EXPECT_EQ(placed.height, 70);
  doc_.SetRGB(255, 0, 0);
  // Colour channels of 0..255 are scaled to 0..1 with four decimals. SetRGB sets only the fill
  // (rg), while SetRGBLine sets both fill and stroke (RG).
  EXPECT_TRUE(Drawn().ends_with("\r\n1.0000 0.0000 0.0000 rg "));
  doc_.SetRGBLine(0, 0, 255);
  EXPECT_TRUE(Drawn().ends_with("\r\n0.0000 0.0000 1.0000 rg \r\n0.0000 0.0000 1.0000 RG "));
  doc_.SetLineWidth(2);
  EXPECT_TRUE(Drawn().ends_with("\r\n2 w\r\n"));
  doc_.EndDoc();
  // EndDoc releases the writer, so nothing more can be drawn after it.
  EXPECT_EQ(doc_.writer(), nullptr);
  SKIP_WITHOUT_HOST_CHECKERS();
  EXPECT_TRUE(PassesQpdfCheck(dir_.File("conv.pdf")));
}

TEST_F(PdfDocTest, DocumentInformationNamesTheSystemAndAuthor) {
  ASSERT_TRUE(doc_.StartDoc());
  // With no name given, StartDoc writes Borvel.PDF in the output folder.
  EXPECT_EQ(doc_.FullPath(), dir_.File("Borvel.PDF"));
  doc_.StartPage();
  doc_.SetFont("Helvetica", 1, 14);
  doc_.TextOut("Factura", 40, 40);
  doc_.TextOut("Señor Peña € 100"_cp1252, 40, 60);
  doc_.EndPage();
  doc_.EndDoc();
  const std::string path = dir_.File("Borvel.PDF");
  const std::string file = ReadBytes(path);
  // The information dictionary is matched byte for byte, including its CRLF line ends and creation
  // date.
  EXPECT_NE(file.find("<< /Title ()\r\n/Producer ()\r\n/Author (Ardelin)\r\n/Creator ()\r\n"
                      "/Subject (FennicBorvel)\r\n/Keywords (Borvel)\r\n"
                      "/CreationDate (D:20260304050607)\r\n>>"),
            std::string::npos);
  // An A4 page in points.
  EXPECT_NE(file.find("/MediaBox [ 0 0 595.00 842.00 ]"), std::string::npos);
  SKIP_WITHOUT_HOST_CHECKERS();
  EXPECT_TRUE(PassesQpdfCheck(path));
  const std::string text = morvento::testing::PdfText(path);
  EXPECT_NE(text.find("Factura"), std::string::npos) << text;
  // CP1252 bytes, including the euro sign, must come back as the same characters in UTF-8.
  EXPECT_NE(text.find("Se\u00f1or Pe\u00f1a \u20ac 100"), std::string::npos) << text;
}

TEST_F(PdfDocTest, FileThatCannotBeCreatedIsReportedAndDrawingIsHarmless) {
  // The folder does not exist, so StartDoc fails and names the full path. The later calls draw
  // nothing and leave no writer behind.
  TPDFDoc doc(t_.env, dir_.File("no/such/folder/"));
  EXPECT_FALSE(doc.StartDoc("x.pdf"));
  EXPECT_NE(doc.error().find("no/such/folder/x.pdf"), std::string::npos) << doc.error();
  doc.StartPage();
  doc.TextOut("lost", 10, 10);
  doc.DrawPicture(1, 2, 3, 4, "none.jpg");
  doc.EndPage();
  doc.EndDoc();
  EXPECT_EQ(doc.writer(), nullptr);
}

// Pictures are drawn where they were put: the page is rendered by poppler at one pixel per
// point and the centre of each picture sampled.
TEST_F(PdfDocTest, PlacedPicturesShowUpWhereTheyWerePut) {
  const std::string jpeg = dir_.File("red.jpg");
  const std::string png = dir_.File("blue.png");
  const std::string palette = dir_.File("green.png");
  const std::string tiff = dir_.File("yellow.tif");
  morvento::testing::WriteJpeg(jpeg, 20, 20, {230, 20, 20});
  morvento::testing::WritePng(png, 10, 10, {20, 20, 230});
  morvento::testing::WritePalettePng(palette, 10, 10, {20, 200, 20});
  morvento::testing::WriteTiff(tiff, 4, 4, {240, 240, 0});
  ASSERT_TRUE(doc_.StartDoc("pictures.pdf"));
  doc_.StartPage();
  doc_.TextOut("pictures", 40, 40);
  doc_.DrawPicture(18, 738, 70, 70, jpeg);      // PDF box x 18..88, y 24..94
  doc_.DrawPicture(300, 100, 80, 40, png);      // x 300..380, y 692..732
  doc_.DrawPicture(100, 400, 50, 50, palette);  // x 100..150, y 382..432
  doc_.DrawPicture(400, 400, 40, 40, tiff);     // x 400..440, y 392..432
  doc_.EndDoc();
  const std::string path = dir_.File("pictures.pdf");
  SKIP_WITHOUT_HOST_CHECKERS();
  ASSERT_TRUE(PassesQpdfCheck(path));

  struct Probe {
    int x, y;
    std::array<int, 3> rgb;
  };
  // Each probe is the centre of the box noted at its DrawPicture call: (18+88)/2 = 53 and
  // (24+94)/2 = 59. The last probe must stay white. A tolerance of 12 per channel allows for JPEG
  // loss and rendering.
  const Probe probes[] = {
      {53, 59, {230, 20, 20}},   {340, 712, {20, 20, 230}},   {125, 407, {20, 200, 20}},
      {420, 412, {240, 240, 0}}, {200, 300, {255, 255, 255}},  // nothing drawn there
  };
  for (const Probe& p : probes) {
    const std::array<int, 3> got = RenderedPixel(path, p.x, p.y);
    for (int c = 0; c < 3; ++c) {
      EXPECT_NEAR(got[c], p.rgb[c], 12) << "pixel at " << p.x << "," << p.y << " channel " << c;
    }
  }
}

}  // namespace
}  // namespace morvento::documents::pdf
