// Writes a document the size of a three-copy invoice: 3 pages, each with 40 text lines, 30
// stroked lines and two pictures (a JPEG logo and a PNG QR code), and reports documents per
// second with the content streams plain and compressed. The same document written with libharu
// runs beside it; the counter "vs_libharu" is our speed divided by its speed, both in CPU time.
#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "documents/pdf/pdf_doc.h"
#include "platform/clock.h"
#include "platform/file_system.h"

#ifdef MORVENTO_HAVE_HPDF
#include <hpdf.h>
#endif

namespace {

namespace pdf = morvento::documents::pdf;

// Generates a JPEG logo and a PNG pattern once into a temporary folder. It then writes the same
// three-page document over and over with the program's PDF writer and, when libharu is built in,
// with libharu. Files() makes the pictures on first use and removes the folder at exit; both
// writers read the pictures from there and overwrite their own output file on each run.
// BM_MorventoInvoice times its whole loop in process CPU time and divides the resulting documents
// per second by HaruRate. HaruRate times 200 libharu documents once per compression setting and
// caches the result.
constexpr int kPages = 3;
constexpr int kLinesPerPage = 40;
constexpr int kStrokesPerPage = 30;

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), bytes.size());
}

// Compresses a size by size RGB picture in memory with libjpeg; jpeg_mem_dest allocates the output
// buffer, which is copied into the returned string before being freed.
std::string MakeJpeg(int size) {
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr jerr{};
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long length = 0;
  jpeg_mem_dest(&cinfo, &buffer, &length);
  cinfo.image_width = size;
  cinfo.image_height = size;
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<unsigned char> row(size * 3);
  while (cinfo.next_scanline < cinfo.image_height) {
    // Each byte is x * 7 plus the row number, cut to 8 bits: byte 40 of row 2 is 282, stored as
    // 26.
    for (int x = 0; x < size * 3; ++x)
      row[x] = static_cast<unsigned char>(x * 7 + cinfo.next_scanline);
    JSAMPROW p = row.data();
    jpeg_write_scanlines(&cinfo, &p, 1);
  }
  jpeg_finish_compress(&cinfo);
  std::string out(reinterpret_cast<char*>(buffer), length);
  jpeg_destroy_compress(&cinfo);
  std::free(buffer);
  return out;
}

// One PNG chunk: the data length as four big-endian bytes, then type and data, then the CRC-32 of
// type and data, also big-endian; the empty IEND chunk is four zero bytes, IEND and its CRC.
std::string PngChunk(const std::string& type, const std::string& data) {
  std::string out;
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<char>(data.size() >> s));
  const std::string body = type + data;
  const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size());
  out += body;
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<char>(crc >> s));
  return out;
}

// A QR-like black and white pattern as an 8-bit RGB PNG.
std::string MakePng(int size) {
  std::string rows;
  for (int y = 0; y < size; ++y) {
    // Every row starts with filter byte 0 (no filter), then three equal bytes per pixel; at 132
    // pixels that is 132 rows of 397 bytes, 52,404 bytes before compression.
    rows.push_back(0);
    for (int x = 0; x < size; ++x) {
      // Black where x / 4 + y / 4 is a multiple of 3, giving diagonal bands of 4 by 4 blocks.
      const char v = ((x / 4 + y / 4) % 3 == 0) ? 0 : static_cast<char>(255);
      rows.append(3, v);
    }
  }
  // compressBound is the largest size zlib can produce, so the output always fits; compress sets n
  // to the real size and the string is cut to it.
  uLongf n = compressBound(rows.size());
  std::string z(n, '\0');
  compress(reinterpret_cast<Bytef*>(z.data()), &n, reinterpret_cast<const Bytef*>(rows.data()),
           rows.size());
  z.resize(n);
  std::string ihdr;
  // IHDR holds width and height as big-endian 32-bit numbers, followed by the five bytes for the
  // 8-bit RGB form named above.
  for (std::uint32_t v : {static_cast<std::uint32_t>(size), static_cast<std::uint32_t>(size)}) {
    for (int s = 24; s >= 0; s -= 8) ihdr.push_back(static_cast<char>(v >> s));
  }
  ihdr += std::string("\x08\x02\x00\x00\x00", 5);
  return "\x89PNG\r\n\x1a\n" + PngChunk("IHDR", ihdr) + PngChunk("IDAT", z) + PngChunk("IEND", "");
}

struct Fixture {
  Fixture() {
    folder = std::filesystem::temp_directory_path() /
             ("morvento-pdf-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    logo = (folder / "logo.jpg").string();
    qr = (folder / "qr.png").string();
    WriteFile(logo, MakeJpeg(120));
    WriteFile(qr, MakePng(132));
  }
  ~Fixture() { std::filesystem::remove_all(folder); }
  std::filesystem::path folder;
  std::string logo, qr;
};

// A function-local static, so the pictures are written once, on the first call.
Fixture& Files() {
  static Fixture fixture;
  return fixture;
}

// Process CPU time: the wall time of these runs is mostly the file system creating and
// truncating the output file, which both writers pay alike.
double CpuSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

std::string LineText(int page, int line) {
  return "Art. " + std::to_string(1000 + line) + "  Tornillo hexagonal 8 x 40 mm  cant. " +
         std::to_string(line + page) + "  $ 1.234,56";
}

void WriteOurs(int compression) {
  // File system and clock are static, so each run builds only the document anew; the fixed clock
  // gives the writer the same time on every run.
  static morvento::platform::PosixFileSystem file_system;
  static morvento::platform::FixedClock clock({2026, 3, 4, 5, 6, 7});
  pdf::PdfEnvironment env;
  env.file_system = &file_system;
  env.clock = &clock;
  pdf::TPDFDoc doc(env, Files().folder.string() + "/");
  // A failed start aborts the whole bench rather than timing runs that write nothing.
  if (!doc.StartDoc("ours.pdf")) std::abort();
  doc.writer()->PdfCompLevel(compression);
  for (int page = 0; page < kPages; ++page) {
    doc.StartPage();
    doc.DrawPicture(18, 20, 70, 70, Files().logo);
    doc.DrawPicture(480, 720, 90, 90, Files().qr);
    for (int line = 0; line < kLinesPerPage; ++line) {
      doc.TextOut(LineText(page, line), 30, 120 + line * 14);
    }
    for (int s = 0; s < kStrokesPerPage; ++s) doc.LineTo(18, 110 + s * 20, 577, 110 + s * 20);
  }
  doc.EndDoc();
}

#ifdef MORVENTO_HAVE_HPDF
void WriteHaru(bool compressed) {
  HPDF_Doc doc = HPDF_New(nullptr, nullptr);
  HPDF_SetCompressionMode(doc, compressed ? HPDF_COMP_ALL : HPDF_COMP_NONE);
  HPDF_Font font = HPDF_GetFont(doc, "Times-Roman", "WinAnsiEncoding");
  HPDF_Image logo = HPDF_LoadJpegImageFromFile(doc, Files().logo.c_str());
  HPDF_Image qr = HPDF_LoadPngImageFromFile(doc, Files().qr.c_str());
  for (int page = 0; page < kPages; ++page) {
    HPDF_Page p = HPDF_AddPage(doc);
    HPDF_Page_SetSize(p, HPDF_PAGE_SIZE_A4, HPDF_PAGE_PORTRAIT);
    // libharu measures y up from the bottom of an A4 page 842 points high, so each position is
    // written as 842 minus a distance from the top, minus 10.
    HPDF_Page_DrawImage(p, logo, 18, 842 - 90 - 10, 70, 70);
    HPDF_Page_DrawImage(p, qr, 480, 842 - 810 - 10, 90, 90);
    for (int line = 0; line < kLinesPerPage; ++line) {
      // Each line is its own text block with the font set again inside it.
      HPDF_Page_BeginText(p);
      HPDF_Page_SetFontAndSize(p, font, 10);
      HPDF_Page_MoveTextPos(p, 30, 842 - (120 + line * 14) - 10);
      HPDF_Page_ShowText(p, LineText(page, line).c_str());
      HPDF_Page_EndText(p);
    }
    for (int s = 0; s < kStrokesPerPage; ++s) {
      HPDF_Page_MoveTo(p, 18, 842 - (110 + s * 20) - 10);
      HPDF_Page_LineTo(p, 577, 842 - (110 + s * 20) - 10);
      HPDF_Page_Stroke(p);
    }
  }
  HPDF_SaveToFile(doc, (Files().folder / "haru.pdf").c_str());
  HPDF_Free(doc);
}

// Documents per second of libharu, measured once per setting outside the timed loops.
double HaruRate(bool compressed) {
  // One cached rate per setting, plain at index 0 and compressed at 1; 0 means not yet measured,
  // so the 200 documents are written only on the first call for that setting.
  static double rates[2] = {0, 0};
  double& rate = rates[compressed ? 1 : 0];
  if (rate == 0) {
    constexpr int kRuns = 200;
    const double start = CpuSeconds();
    for (int i = 0; i < kRuns; ++i) WriteHaru(compressed);
    // E.g. 200 documents in 0.5 s of CPU time give 400 documents per second.
    rate = kRuns / (CpuSeconds() - start);
  }
  return rate;
}

void BM_LibharuInvoice(benchmark::State& state) {
  // Argument 0 writes plain streams, any other value compressed ones.
  const bool compressed = state.range(0) != 0;
  for (auto _ : state) WriteHaru(compressed);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LibharuInvoice)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
#endif

void BM_MorventoInvoice(benchmark::State& state) {
  const int compression = static_cast<int>(state.range(0));
  // Taken around the whole loop in process CPU time, the same way HaruRate measures, so the two
  // rates compare.
  const double start = CpuSeconds();
  for (auto _ : state) WriteOurs(compression);
  const double spent = CpuSeconds() - start;
  state.SetItemsProcessed(state.iterations());
#ifdef MORVENTO_HAVE_HPDF
  const double ours = static_cast<double>(state.iterations()) / spent;
  // Level 0 is compared with plain libharu and any higher level with compressed libharu; at 800 of
  // ours and 400 of libharu per second the counter reads 2. HaruRate runs after the timed loop, so
  // its documents stay out of our time.
  state.counters["vs_libharu"] = ours / HaruRate(compression > 0);
#else
  (void)spent;
#endif
}
// Level 0 writes plain content streams, level 6 compressed ones.
BENCHMARK(BM_MorventoInvoice)->Arg(0)->Arg(6)->Unit(benchmark::kMicrosecond);

}  // namespace
