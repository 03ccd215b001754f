// Shared pieces of the PDF tests: a writer environment with a fixed clock and a collected log,
// small pictures made on the spot, and the independent readers (qpdf, poppler) that check the
// files the writer produces.
#ifndef MORVENTO_TESTS_DOCUMENTS_PDF_TEST_SUPPORT_H_
#define MORVENTO_TESTS_DOCUMENTS_PDF_TEST_SUPPORT_H_

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "documents/pdf/pdf_writer.h"
#include "platform/clock.h"
#include "platform/file_system.h"

namespace morvento::testing {

// 4 March 2026, 05:06:07: written into every test document as D:20260304050607.
inline constexpr platform::CivilTime kTestTime{2026, 3, 4, 5, 6, 7};

struct PdfTestEnvironment {
  PdfTestEnvironment();
  platform::PosixFileSystem file_system;
  platform::FixedClock clock{kTestTime};
  std::vector<std::string> log;
  documents::pdf::PdfEnvironment env;
};

std::string ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::string& bytes);

// Runs a checking program of the host (qpdf, poppler-utils) directly, no shell; answers its
// exit status and standard output.
struct CommandResult {
  int status = -1;
  std::string output;
};
CommandResult RunCommand(const std::vector<std::string>& arguments);

// Whether the host's checking programs can be run from here and waited for: not under Wine,
// which starts host programs but cannot wait for them or collect their output.
bool HostCheckersRun();
#define SKIP_WITHOUT_HOST_CHECKERS()                                                            \
  if (!morvento::testing::HostCheckersRun())                                                    \
  GTEST_SKIP() << "the checking programs of the host (qpdf, poppler) cannot be run from here; " \
                  "everything before this point was checked"

// qpdf --check passes without warnings.
::testing::AssertionResult PassesQpdfCheck(const std::string& pdf);
// The text of one page as pdftotext lays it out.
std::string PdfText(const std::string& pdf, int page = 1);
// Renders page 1 at 72 dpi (one pixel per point) and answers the RGB of the pixel at (x, y)
// PDF points, measured from the bottom-left corner.
std::array<int, 3> RenderedPixel(const std::string& pdf, int x, int y);

// Small pictures of one colour.
void WriteJpeg(const std::string& path, int width, int height, std::array<int, 3> rgb,
               bool grey = false);
// colour_type 2 (RGB) or 0 (grey, value rgb[0]) at 8 bits; `idat_pieces` splits the data over
// that many IDAT chunks.
void WritePng(const std::string& path, int width, int height, std::array<int, 3> rgb,
              int colour_type = 2, int idat_pieces = 1);
// A 8-bit palette PNG whose every pixel is palette entry 1 = rgb (entry 0 is black).
void WritePalettePng(const std::string& path, int width, int height, std::array<int, 3> rgb);
// An uncompressed TIFF: RGB when `rgb_samples` is true, else 8-bit grey of rgb[0]; byte order
// "II" (little-endian) or, with `big_endian`, "MM".
void WriteTiff(const std::string& path, int width, int height, std::array<int, 3> rgb,
               bool rgb_samples = true, int compression = 1, bool big_endian = false);

}  // namespace morvento::testing

#endif  // MORVENTO_TESTS_DOCUMENTS_PDF_TEST_SUPPORT_H_
