/*
 * Checks the PDF writer's picture support in two layers. First, ReadImageInfo is fed whole files
 * through MemoryImageBytes and must report the size, coding, colour space and data segments of
 * JPEG, PNG and TIFF pictures, or throw ImageError with a readable reason. Then TPdf pages that
 * place pictures through PdfImage are searched as text for the expected content streams, resource
 * dictionaries and image objects. Pictures are made on the spot in a per-test TempDir, and
 * finished PDFs also go through qpdf when the host can run it.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>

#include "common/temp_dir.h"
#include "documents/pdf/image_bytes.h"
#include "documents/pdf/image_info.h"
#include "documents/pdf/pdf_writer.h"
#include "documents/pdf_test_support.h"

namespace morvento::documents::pdf {
namespace {

using morvento::testing::PassesQpdfCheck;
using morvento::testing::PdfTestEnvironment;
using morvento::testing::ReadBytes;
using morvento::testing::TempDir;
using morvento::testing::WriteBytes;

// Loads the whole file and passes it to ReadImageInfo as a byte span. `bytes` outlives `source`,
// so the span stays valid for the whole call.
ImageInfo InfoOf(const std::string& path) {
  const std::string bytes = ReadBytes(path);
  MemoryImageBytes source(
      std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  return ReadImageInfo(path, source);
}

// Rebuilds the data the writer copies by appending each segment's bytes in listed order. For a PNG
// split over several IDAT chunks, this joins the pieces into one zlib stream.
std::string Joined(const std::string& path, const ImageInfo& info) {
  const std::string bytes = ReadBytes(path);
  std::string out;
  for (const ImageSegment& s : info.data) out += bytes.substr(s.offset, s.length);
  return out;
}

// The callers pass one byte more than the size they expect. An inflated result that is too long
// then shows up in one of two ways: as a size one larger, or as a Z_BUF_ERROR that returns the
// marker text, whose length won't match.
std::string Inflate(const std::string& z, std::size_t size) {
  std::string out(size, '\0');
  uLongf n = size;
  if (uncompress(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(z.data()),
                 z.size()) != Z_OK) {
    return "(not a zlib stream)";
  }
  out.resize(n);
  return out;
}

// Each test gets its own directory, an output path inside it and a writer environment that
// collects log lines. path_ is initialised from dir_, so dir_ must stay declared first.
class PdfImageTest : public ::testing::Test {
 protected:
  TempDir dir_;
  std::string path_ = dir_.File("out.pdf");
  PdfTestEnvironment t_;
};

TEST_F(PdfImageTest, ReadersLearnSizeCodingAndDataOfEachKind) {
  using morvento::testing::WriteJpeg;
  using morvento::testing::WritePng;
  using morvento::testing::WriteTiff;
  WriteJpeg(dir_.File("rgb.jpg"), 16, 8, {200, 10, 10});
  WriteJpeg(dir_.File("grey.JPG"), 5, 7, {90, 0, 0}, true);
  WritePng(dir_.File("rgb.png"), 3, 2, {0, 0, 255});
  WritePng(dir_.File("grey.png"), 4, 4, {77, 0, 0}, 0);
  morvento::testing::WritePalettePng(dir_.File("palette.png"), 6, 3, {0, 200, 0});
  WriteTiff(dir_.File("rgb.tif"), 4, 3, {1, 2, 3});
  WriteTiff(dir_.File("grey.tif"), 5, 2, {9, 0, 0}, false);
  // The final true asks for big-endian "MM" byte order, so the reader's other byte order is
  // covered.
  WriteTiff(dir_.File("motorola.tiff"), 3, 5, {4, 5, 6}, true, 1, true);
  // A camera-style JPEG: a 3000-byte APP1 segment puts the frame header far into the file.
  {
    // The comma expression writes the plain JPEG first and then reads its bytes back.
    const std::string plain =
        (WriteJpeg(dir_.File("exif.jpg"), 9, 4, {1, 2, 3}), ReadBytes(dir_.File("exif.jpg")));
    const std::string app1 = std::string("\xff\xe1\x0b\xba", 4) + std::string(3000, 'E');
    // The new segment goes right after the first two bytes of the file. The frame header therefore
    // moves 3004 bytes further in: a 4-byte segment head plus 3000 filler bytes.
    WriteBytes(dir_.File("exif.jpg"), plain.substr(0, 2) + app1 + plain.substr(2));
  }

  struct Case {
    std::string file;
    std::uint32_t width, height;
    ImageCoding coding;
    ImageColourSpace space;
    int components;
  };
  const Case cases[] = {
      {"rgb.jpg", 16, 8, ImageCoding::kDct, ImageColourSpace::kRgb, 3},
      {"grey.JPG", 5, 7, ImageCoding::kDct, ImageColourSpace::kGray, 1},
      {"rgb.png", 3, 2, ImageCoding::kPngFlate, ImageColourSpace::kRgb, 3},
      {"grey.png", 4, 4, ImageCoding::kPngFlate, ImageColourSpace::kGray, 1},
      {"palette.png", 6, 3, ImageCoding::kPngFlate, ImageColourSpace::kIndexed, 1},
      {"rgb.tif", 4, 3, ImageCoding::kUncompressed, ImageColourSpace::kRgb, 3},
      {"grey.tif", 5, 2, ImageCoding::kUncompressed, ImageColourSpace::kGray, 1},
      {"motorola.tiff", 3, 5, ImageCoding::kUncompressed, ImageColourSpace::kRgb, 3},
      {"exif.jpg", 9, 4, ImageCoding::kDct, ImageColourSpace::kRgb, 3},
  };
  // SCOPED_TRACE tags every failure with the file name, so one loop can cover all nine pictures.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = dir_.File(c.file);
    const ImageInfo info = InfoOf(path);
    EXPECT_EQ(info.width, c.width);
    EXPECT_EQ(info.height, c.height);
    EXPECT_EQ(info.bits_per_component, 8);
    EXPECT_EQ(info.coding, c.coding);
    EXPECT_EQ(info.colour_space, c.space);
    EXPECT_EQ(info.components, c.components);
    const std::string data = Joined(path, info);
    // This is the pixel data without row overhead. For example, rgb.png is 3 × 2 × 3 = 18 bytes.
    const std::size_t raw_size = std::size_t{c.width} * c.height * c.components;
    switch (c.coding) {
      case ImageCoding::kDct:
        // A DCT picture is copied as the whole file, so the added APP1 segment of exif.jpg must be
        // included too.
        EXPECT_EQ(data, ReadBytes(path));  // the whole file
        break;
      case ImageCoding::kPngFlate:  // rows, each led by its filter byte
        // Each row adds one filter byte. For rgb.png that is 18 + 2 = 20 bytes, read with a
        // capacity of 21.
        EXPECT_EQ(Inflate(data, raw_size + c.height + 1).size(), raw_size + c.height);
        break;
      case ImageCoding::kUncompressed:
        // A TIFF strip holds bare samples. For example, rgb.tif is 4 × 3 × 3 = 36 bytes.
        EXPECT_EQ(data.size(), raw_size);
        break;
    }
  }
  // The palette comes back expanded to kPaletteBytes. Its start is compared with the entries
  // WritePalettePng wrote.
  const ImageInfo palette = InfoOf(dir_.File("palette.png"));
  ASSERT_EQ(palette.palette.size(), kPaletteBytes);
  EXPECT_EQ(palette.palette.substr(0, 7), std::string("\0\0\0\0\xc8\0\0", 7));
}

TEST_F(PdfImageTest, PngDataSpreadOverSeveralIdatChunksIsJoined) {
  const std::string path = dir_.File("pieces.png");
  // Colour type 2 (RGB) is split over three IDAT chunks.
  morvento::testing::WritePng(path, 40, 30, {10, 20, 30}, 2, 3);
  const ImageInfo info = InfoOf(path);
  // The reader gives one segment per IDAT chunk.
  EXPECT_EQ(info.data.size(), 3u);
  // Expected size is 40 × 30 × 3 = 3600 bytes of pixels plus 30 filter bytes, so the capacity is
  // 3631.
  const std::string rows = Inflate(Joined(path, info), 40 * 30 * 3 + 30 + 1);
  ASSERT_EQ(rows.size(), 40u * 30 * 3 + 30);
  // The first row starts with filter byte 0 and then the first pixel, {10, 20, 30}.
  EXPECT_EQ(rows.substr(0, 4), std::string("\0\x0a\x14\x1e", 4));
}

TEST_F(PdfImageTest, PicturesThatCannotBeWrittenAreRefusedWithTheReason) {
  const std::string png = ReadBytes(
      (morvento::testing::WritePng(dir_.File("ok.png"), 2, 2, {1, 2, 3}), dir_.File("ok.png")));
  // These are positions in a PNG: an 8-byte signature plus the IHDR length and type put the bit
  // depth at 24, the colour type at 25 and the interlace flag at 28.
  auto with_ihdr = [&](int bits, int colour_type, int interlace) {
    std::string damaged = png;
    damaged[24] = static_cast<char>(bits);
    damaged[25] = static_cast<char>(colour_type);
    damaged[28] = static_cast<char>(interlace);
    return damaged;
  };
  const std::string jpeg_without_frame = std::string("\xff\xd8\xff\xda\x00\x02\xff\xd9", 8);
  // Compression 5 is written into the TIFF header, and the reader is expected to refuse it by
  // number.
  std::string tiff = (morvento::testing::WriteTiff(dir_.File("lzw.tif"), 2, 2, {1, 2, 3}, true, 5),
                      ReadBytes(dir_.File("lzw.tif")));
  struct Case {
    std::string name, bytes, reason;
  };
  // The cut lengths follow the layout. The signature plus the IHDR chunk take 33 bytes, and the
  // next chunk's length and type end at 41. So 40 bytes stops inside that chunk header, while 45
  // has a full header whose data runs past the end. Dropping the last 12 bytes removes exactly the
  // empty IEND chunk.
  const Case cases[] = {
      {"rgba.png", with_ihdr(8, 6, 0), "alpha"},
      {"grey_alpha.png", with_ihdr(8, 4, 0), "alpha"},
      {"deep.png", with_ihdr(16, 2, 0), "16 bits"},
      {"interlaced.png", with_ihdr(8, 2, 1), "interlaced"},
      {"cut.png", png.substr(0, 40), "truncated"},
      {"long_idat.png", png.substr(0, 45), "runs past the end"},
      {"no_iend.png", png.substr(0, png.size() - 12), "truncated"},
      {"text.png", "hello, world", "not a PNG"},
      {"noframe.jpg", jpeg_without_frame, "without a frame header"},
      {"empty.jpg", "", "truncated"},
      {"lzw.tif", tiff, "compression 5"},
      {"cut.tif", tiff.substr(0, 20), "truncated"},
      {"picture.gif", png, "not known"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryImageBytes bytes(
        std::span(reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size()));
    // Being accepted counts as a failure. A refusal passes only if its message contains the
    // expected reason.
    try {
      ReadImageInfo(c.name, bytes);
      ADD_FAILURE() << "accepted";
    } catch (const ImageError& e) {
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
    }
  }
}

// The image object of a picture first shown on page 1 that also uses one font.
std::string JpegObject(int object, int position, const std::string& jpeg, int w, int h) {
  // Builds the exact text the writer emits for a JPEG image object, with CRLF line ends. /Length
  // equals the JPEG size, and the file bytes are embedded unchanged.
  return std::to_string(object) + " 0 obj\r\n<<\r\n/Type /XObject\r\n/Subtype /Image\r\n" +
         "/Name /Image" + std::to_string(position) + "\r\n/Filter [ /DCTDecode ]\r\n/Width " +
         std::to_string(w) + "\r\n/Height " + std::to_string(h) +
         "\r\n/BitsPerComponent 8\r\n/ColorSpace/DeviceRGB\r\n/Length " +
         std::to_string(jpeg.size()) + "\r\n>>\r\nstream\r\n" + jpeg + "endstream\r\nendobj\r\n";
}

TEST_F(PdfImageTest, PlacementTextLiesBeneathThePageContentAndTheFileIsCopiedWhole) {
  const std::string logo = dir_.File("logo.jpg");
  morvento::testing::WriteJpeg(logo, 16, 8, {200, 10, 10});
  auto pdf = TPdf::New(t_.env, path_, 200, 595, 842);
  pdf->PdfNewPage();
  pdf->PdfAtSay("over the picture", 30, 20);
  // The expected matrix "70 0 0 70 18 24" shows that the first coordinate (24.9) becomes the y
  // offset, written as 24. The second coordinate (18) becomes x.
  pdf->PdfImage(logo, 24.9, 18, 70, 70);
  pdf->PdfClose();
  const std::string file = ReadBytes(path_);
  // The picture's q…Q block comes before the text's BT…ET in the stream, so the text is painted
  // over the picture.
  EXPECT_NE(file.find("stream\r\n\r\nq\r\n70 0 0 70 18 24 cm\r\n/Image1 Do\r\nQ "
                      "\r\nBT /Fo1 10.00 Tf 20.00 30.00 Td (over the picture) Tj ET"),
            std::string::npos);
  // The page resources name the picture Image1 and point to object 7.
  EXPECT_NE(file.find("/XObject\r\n<<\r\n/Image1 7 0 R\r\n>>\r\n>>"), std::string::npos);
  EXPECT_NE(file.find("\r\n" + JpegObject(7, 1, ReadBytes(logo), 16, 8)), std::string::npos);
  // From here on the test needs qpdf. Without it the test is skipped, with everything above
  // already checked.
  SKIP_WITHOUT_HOST_CHECKERS();
  EXPECT_TRUE(PassesQpdfCheck(path_));
  // An empty log means the writer refused and reported nothing.
  EXPECT_TRUE(t_.log.empty());
}

TEST_F(PdfImageTest, ScaledPlacementAndPixelSizeWhenNoSizeIsGiven) {
  const std::string logo = dir_.File("logo.jpg");
  morvento::testing::WriteJpeg(logo, 16, 8, {200, 10, 10});
  auto pdf = TPdf::New(t_.env, path_, 200, 595, 842);
  pdf->PdfNewPage();
  // Width and height of 0 mean the pixel size (16 × 8) is used as the placement size. The extra 2
  // and 3 become an outer scaling matrix around the placement.
  pdf->PdfImage(logo, 100, 50, 0, 0, 2, 3);
  // The writer's report counts the placement before the file is closed.
  EXPECT_EQ(pdf->report().page_images.size(), 1u);
  pdf->PdfClose();
  EXPECT_NE(ReadBytes(path_).find("stream\r\n\r\nq\r\n2 0 0 3 0 0 cm\r\nq\r\n16 0 0 8 50 100 cm"
                                  "\r\n/Image1 Do\r\nQ \r\nQ \r\n"),
            std::string::npos);
  SKIP_WITHOUT_HOST_CHECKERS();
  EXPECT_TRUE(PassesQpdfCheck(path_));
}

TEST_F(PdfImageTest, PictureShownOnTwoPagesIsWrittenOnce) {
  const std::string logo = dir_.File("logo.jpg");
  morvento::testing::WriteJpeg(logo, 16, 8, {200, 10, 10});
  auto pdf = TPdf::New(t_.env, path_, 200, 595, 842);
  for (int page = 0; page < 2; ++page) {
    pdf->PdfNewPage();
    pdf->PdfImage(logo, 700, 18, 70, 70);
    pdf->PdfImage(logo, 100, 18, 70, 70);  // twice on one page: one resource entry
    pdf->PdfAtSay("page", 30, 20);
  }
  pdf->PdfClose();
  const std::string file = ReadBytes(path_);
  std::size_t images = 0;
  // Counts image objects by finding each "/Subtype /Image", starting each search one past the last
  // hit.
  for (std::size_t at = file.find("/Subtype /Image"); at != std::string::npos;
       at = file.find("/Subtype /Image", at + 1)) {
    ++images;
  }
  // Four placements on two pages still produce exactly one image object.
  EXPECT_EQ(images, 1u);
  // Page 1: objects 2-5, font 6, picture 7. Page 2: objects 8-11 name the same picture.
  EXPECT_NE(file.find("9 0 obj\r\n<<\r\n/ColorSpace << /DeviceRGB /DeviceGray >>\r\n/ProcSet "
                      "[ /PDF /Text /ImageB /ImageC ]\r\n/Font\r\n<<\r\n/Fo1 6 0 R\r\n>>\r\n"
                      "/XObject\r\n<<\r\n/Image1 7 0 R\r\n>>\r\n>>"),
            std::string::npos);
  SKIP_WITHOUT_HOST_CHECKERS();
  EXPECT_TRUE(PassesQpdfCheck(path_));
}

TEST_F(PdfImageTest, PalettePictureReservesItsPaletteNumberBeforeTheNextPicture) {
  const std::string palette = dir_.File("mark.png");
  const std::string photo = dir_.File("photo.jpg");
  morvento::testing::WritePalettePng(palette, 6, 3, {0, 200, 0});
  morvento::testing::WriteJpeg(photo, 16, 8, {200, 10, 10});
  auto pdf = TPdf::New(t_.env, path_, 200, 595, 842);
  pdf->PdfNewPage();
  // The palette picture takes object 7 and its palette object 8, so the JPEG placed next becomes
  // object 9 (Image2).
  pdf->PdfImage(palette, 500, 18, 60, 30);
  pdf->PdfImage(photo, 300, 18, 70, 70);
  pdf->PdfClose();
  const std::string file = ReadBytes(path_);
  EXPECT_NE(file.find("/XObject\r\n<<\r\n/Image1 7 0 R\r\n/Image2 9 0 R\r\n>>"), std::string::npos);
  // PNG rows keep their filter bytes, so the image is declared with Predictor 15 and the row width
  // in Columns. The indexed colour space points to palette object 8, with 255 as the highest
  // index.
  EXPECT_NE(file.find("/Filter[/FlateDecode]\r\n/DecodeParms[<</Predictor 15/Columns 6>>]\r\n"
                      "/Width 6\r\n/Height 3\r\n/BitsPerComponent 8\r\n"
                      "/ColorSpace[/Indexed/DeviceRGB 255 8 0 R]\r\n"),
            std::string::npos);
  // The palette stream is 768 bytes, 256 entries of 3 bytes, and begins with the entries
  // WritePalettePng wrote.
  EXPECT_NE(
      file.find("8 0 obj\r\n<</Length 768\r\n>>\r\nstream\r\n" + std::string("\0\0\0\0\xc8\0", 6)),
      std::string::npos);
  EXPECT_NE(file.find("\r\n" + JpegObject(9, 2, ReadBytes(photo), 16, 8)), std::string::npos);
  SKIP_WITHOUT_HOST_CHECKERS();
  EXPECT_TRUE(PassesQpdfCheck(path_));
}

TEST_F(PdfImageTest, GreyRgbPngAndTiffGetTheirColourSpaces) {
  morvento::testing::WritePng(dir_.File("grey.png"), 4, 4, {77, 0, 0}, 0);
  morvento::testing::WritePng(dir_.File("rgb.png"), 3, 2, {0, 0, 255});
  morvento::testing::WriteTiff(dir_.File("rgb.tif"), 4, 3, {1, 2, 3});
  auto pdf = TPdf::New(t_.env, path_, 200, 595, 842);
  pdf->PdfNewPage();
  pdf->PdfImage(dir_.File("grey.png"), 500, 18, 40, 40);
  pdf->PdfImage(dir_.File("rgb.png"), 400, 18, 30, 20);
  pdf->PdfImage(dir_.File("rgb.tif"), 300, 18, 40, 30);
  pdf->PdfClose();
  const std::string file = ReadBytes(path_);
  // The grey PNG gets no /Colors entry; the RGB PNG below carries /Colors 3.
  EXPECT_NE(file.find("/DecodeParms[<</Predictor 15/Columns 4>>]\r\n/Width 4\r\n/Height 4\r\n"
                      "/BitsPerComponent 8\r\n/ColorSpace/DeviceGray\r\n"),
            std::string::npos);
  EXPECT_NE(file.find("/DecodeParms[<</Predictor 15/Columns 3/Colors 3>>]\r\n/Width 3\r\n"
                      "/Height 2\r\n/BitsPerComponent 8\r\n/ColorSpace/DeviceRGB\r\n"),
            std::string::npos);
  // The uncompressed TIFF has an empty filter list and a length of 4 × 3 × 3 = 36 bytes.
  EXPECT_NE(file.find("/Filter [ ]\r\n/Width 4\r\n/Height 3\r\n/BitsPerComponent 8\r\n"
                      "/ColorSpace/DeviceRGB\r\n/Length 36\r\n"),
            std::string::npos);
  // No picture here has a palette, so no indexed colour space may appear.
  EXPECT_EQ(file.find("/Indexed"), std::string::npos);
  SKIP_WITHOUT_HOST_CHECKERS();
  EXPECT_TRUE(PassesQpdfCheck(path_));
}

TEST_F(PdfImageTest, UnreadablePicturesAreLeftOutAndLogged) {
  const std::string rgba = dir_.File("alpha.png");
  std::string png = (morvento::testing::WritePng(rgba, 2, 2, {1, 2, 3}), ReadBytes(rgba));
  png[25] = 6;  // colour type RGBA
  WriteBytes(rgba, png);
  const std::string good = dir_.File("good.jpg");
  morvento::testing::WriteJpeg(good, 8, 8, {1, 2, 3});
  auto pdf = TPdf::New(t_.env, path_, 200, 595, 842);
  pdf->PdfNewPage();
  // A file that doesn't exist is refused first, so it is also logged first.
  pdf->PdfImage(dir_.File("missing.jpg"), 500, 18, 40, 40);
  pdf->PdfImage(rgba, 400, 18, 40, 40);
  pdf->PdfImage(good, 300, 18, 40, 40);
  pdf->PdfAtSay("text stays", 200, 18);
  pdf->PdfClose();
  const std::string file = ReadBytes(path_);
  // Only the readable JPEG is written. It still becomes Image1, object 7, because refused pictures
  // use no numbers.
  EXPECT_NE(file.find("/XObject\r\n<<\r\n/Image1 7 0 R\r\n>>"), std::string::npos);
  // The content stream holds just the one placement at y 300, followed directly by the text.
  EXPECT_NE(file.find("stream\r\n\r\nq\r\n40 0 0 40 18 300 cm\r\n/Image1 Do\r\nQ \r\nBT"),
            std::string::npos);
  // The log has two lines, in call order: the missing file, then the RGBA PNG.
  ASSERT_EQ(t_.log.size(), 2u);
  EXPECT_NE(t_.log[0].find("missing.jpg"), std::string::npos) << t_.log[0];
  EXPECT_NE(t_.log[1].find("alpha channel"), std::string::npos) << t_.log[1];
  SKIP_WITHOUT_HOST_CHECKERS();
  EXPECT_TRUE(PassesQpdfCheck(path_));
  // Refusing pictures must not drop the page's text.
  EXPECT_NE(morvento::testing::PdfText(path_).find("text stays"), std::string::npos);
}

TEST_F(PdfImageTest, LargePictureDataIsCopiedExactly) {
  // Rows of changing bytes compress poorly, so the IDAT data spans many copy pieces.
  const std::string path = dir_.File("large.png");
  {
    std::string rows;
    // A linear congruential sequence. Each pixel byte is bits 16–23 of the seed, so the rows
    // barely compress.
    std::uint32_t seed = 12345;
    for (int y = 0; y < 120; ++y) {
      rows.push_back(0);
      for (int x = 0; x < 120 * 3; ++x) {
        seed = seed * 1103515245 + 12345;
        rows.push_back(static_cast<char>(seed >> 16));
      }
    }
    // The 1 × 1 PNG supplies the signature and IHDR. Its width and height high bytes are zero, so
    // setting the low bytes below gives 120.
    morvento::testing::WritePng(path, 1, 1, {0, 0, 0});  // replaced below
    std::string z(compressBound(rows.size()), '\0');
    uLongf n = z.size();
    compress(reinterpret_cast<Bytef*>(z.data()), &n, reinterpret_cast<const Bytef*>(rows.data()),
             rows.size());
    z.resize(n);
    // Makes sure the compressed data exceeds 3 × 8192 = 24576 bytes, so the copy spans several
    // pieces.
    ASSERT_GT(z.size(), 3u * 8192);
    std::string png = ReadBytes(path);
    png[19] = 120;  // width 120
    png[23] = 120;  // height 120
    // Keep the signature and IHDR (33 bytes), then one IDAT with the new data and IEND.
    auto chunk = [](const std::string& type, const std::string& data) {
      std::string out;
      // The length is written big-endian. The CRC covers the type and data but not the length, as
      // in Chunk.
      for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<char>(data.size() >> s));
      const std::string body = type + data;
      const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size());
      out += body;
      for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<char>(crc >> s));
      return out;
    };
    // The first 33 bytes are the 8-byte signature plus the IHDR chunk: 4 bytes of length, 4 of
    // type, 13 of data and 4 of CRC.
    png = png.substr(0, 33) + chunk("IDAT", z) + chunk("IEND", "");
    WriteBytes(path, png);
  }
  // The ImageInfo is taken from the same file, so its segments say which bytes the writer should
  // copy.
  const ImageInfo info = InfoOf(path);
  auto pdf = TPdf::New(t_.env, path_, 200, 595, 842);
  pdf->PdfNewPage();
  pdf->PdfImage(path, 300, 18, 120, 120);
  pdf->PdfClose();
  const std::string file = ReadBytes(path_);
  const std::string data = Joined(path, info);
  // The PDF stream must contain the joined IDAT data byte for byte, with /Length equal to its
  // size.
  EXPECT_NE(file.find("/Length " + std::to_string(data.size()) + "\r\n>>\r\nstream\r\n" + data +
                      "endstream\r\n"),
            std::string::npos);
  SKIP_WITHOUT_HOST_CHECKERS();
  EXPECT_TRUE(PassesQpdfCheck(path_));
}

}  // namespace
}  // namespace morvento::documents::pdf
