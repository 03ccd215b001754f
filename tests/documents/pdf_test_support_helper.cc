/*
 * Implements the shared PDF test helpers. PdfTestEnvironment points the writer environment's file
 * system, clock and log at its own members. ReadBytes and WriteBytes move whole files as bytes.
 * Host checking programs run through platform::RunCommand, with a platform failure folded into
 * status -1. HostCheckersRun probes qpdf once per process, and PdfText and RenderedPixel read what
 * the poppler tools produce. The picture writers build small one-colour JPEG, PNG and TIFF files
 * in memory and end in WriteBytes, which throws when the file can't be written.
 */
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "documents/pdf_test_support.h"
#include "platform/command.h"
#include "platform/platform_error.h"

namespace morvento::testing {

// The log lambda captures `this`, and env holds pointers to members. The environment must
// therefore stay at one address while a writer uses env.
PdfTestEnvironment::PdfTestEnvironment() {
  env.file_system = &file_system;
  env.clock = &clock;
  env.fonts_file = std::string(MORVENTO_BINARY_DIR) + "/fonts.dat";
  env.log = [this](std::string_view line) { log.emplace_back(line); };
}

// A file that can't be opened gives an empty string rather than an error.
std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

CommandResult RunCommand(const std::vector<std::string>& arguments) {
  CommandResult result;
  try {
    const platform::CommandResult r = platform::RunCommand(arguments);
    result.status = r.exit_code;
    result.output = r.output;
  } catch (const platform::PlatformError& e) {
    result.output = e.what();
  }
  return result;
}

bool HostCheckersRun() {
  // The static is initialised once, so qpdf is probed only on the first call. rfind(…, 0) == 0
  // checks that the output starts with "qpdf".
  static const bool run = [] {
    const CommandResult r = RunCommand({"/usr/bin/qpdf", "--version"});
    return r.status == 0 && r.output.rfind("qpdf", 0) == 0;
  }();
  return run;
}

::testing::AssertionResult PassesQpdfCheck(const std::string& pdf) {
  // qpdf ends with status 3 when it only warns: status 0 is a clean file.
  const CommandResult r = RunCommand({"/usr/bin/qpdf", "--check", pdf});
  if (r.status == 0 && r.output.find("No syntax or stream encoding errors") != std::string::npos &&
      r.output.find("WARNING") == std::string::npos) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "qpdf --check " << pdf << " (" << r.status << "):\n"
                                       << r.output;
}

// pdftotext is limited to one page with -f/-l, and "-" sends the text to standard output.
std::string PdfText(const std::string& pdf, int page) {
  const std::string p = std::to_string(page);
  return RunCommand({"/usr/bin/pdftotext", "-q", "-layout", "-f", p, "-l", p, pdf, "-"}).output;
}

std::array<int, 3> RenderedPixel(const std::string& pdf, int x, int y) {
  const std::string out = pdf + ".render";
  const CommandResult r = RunCommand(
      {"/usr/bin/pdftoppm", "-q", "-r", "72", "-f", "1", "-l", "1", "-singlefile", pdf, out});
  if (r.status != 0) throw std::runtime_error("pdftoppm failed: " + r.output);
  const std::string ppm = ReadBytes(out + ".ppm");
  // "P6\n<width> <height>\n255\n" then RGB rows from the top.
  std::istringstream head(ppm);
  std::string magic;
  int width = 0, height = 0, max = 0;
  head >> magic >> width >> height >> max;
  // Reading the number 255 leaves the stream just after it. The +1 skips the single whitespace
  // byte before the pixels.
  const std::size_t data = static_cast<std::size_t>(head.tellg()) + 1;
  // PPM rows run from the top but y counts from the bottom. For an 842-point-high page, y 0 is row
  // 841.
  const std::size_t row = static_cast<std::size_t>(height - 1 - y);
  const std::size_t at = data + (row * width + x) * 3;
  if (magic != "P6" || at + 3 > ppm.size()) throw std::runtime_error("bad render of " + pdf);
  return {static_cast<unsigned char>(ppm[at]), static_cast<unsigned char>(ppm[at + 1]),
          static_cast<unsigned char>(ppm[at + 2])};
}

// jpeg_mem_dest allocates the output buffer itself. It is freed with std::free only after the
// compressor is destroyed.
void WriteJpeg(const std::string& path, int width, int height, std::array<int, 3> rgb, bool grey) {
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr jerr{};
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = width;
  cinfo.image_height = height;
  cinfo.input_components = grey ? 1 : 3;
  cinfo.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 95, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  // A single scanline of the colour is built once and then fed for every row, at quality 95.
  std::vector<unsigned char> line;
  for (int x = 0; x < width; ++x) {
    if (grey) {
      line.push_back(static_cast<unsigned char>(rgb[0]));
    } else {
      for (int c : rgb) line.push_back(static_cast<unsigned char>(c));
    }
  }
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = line.data();
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  WriteBytes(path, std::string(reinterpret_cast<char*>(buffer), size));
  jpeg_destroy_compress(&cinfo);
  std::free(buffer);
}

namespace {

void PutBigEndian32(std::string& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(v >> shift));
}

// A PNG chunk is a big-endian data length, then the type and data, then a CRC computed over the
// type and data.
std::string Chunk(const std::string& type, const std::string& data) {
  std::string out;
  PutBigEndian32(out, static_cast<std::uint32_t>(data.size()));
  const std::string body = type + data;
  out += body;
  PutBigEndian32(out, crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size()));
  return out;
}

std::string PngFile(int width, int height, int bits, int colour_type, const std::string& plte,
                    const std::string& raw_rows, int idat_pieces) {
  std::string ihdr;
  PutBigEndian32(ihdr, width);
  PutBigEndian32(ihdr, height);
  // After width and height, IHDR holds the bit depth and colour type, then zero bytes for
  // compression, filter and interlace.
  ihdr += {static_cast<char>(bits), static_cast<char>(colour_type), 0, 0, 0};
  uLongf size = compressBound(raw_rows.size());
  std::string z(size, '\0');
  compress(reinterpret_cast<Bytef*>(z.data()), &size,
           reinterpret_cast<const Bytef*>(raw_rows.data()), raw_rows.size());
  z.resize(size);
  std::string png = "\x89PNG\r\n\x1a\n" + Chunk("IHDR", ihdr);
  if (!plte.empty()) png += Chunk("PLTE", plte);
  // Ceiling division spreads the data over the pieces. For example, 100 bytes in 3 pieces gives
  // 34, 34 and 32. Data shorter than the piece count yields fewer chunks.
  const std::size_t piece = (z.size() + idat_pieces - 1) / idat_pieces;
  for (std::size_t at = 0; at < z.size(); at += piece) png += Chunk("IDAT", z.substr(at, piece));
  return png + Chunk("IEND", "");
}

}  // namespace

void WritePng(const std::string& path, int width, int height, std::array<int, 3> rgb,
              int colour_type, int idat_pieces) {
  std::string rows;
  for (int y = 0; y < height; ++y) {
    // Each row starts with filter byte 0, so the compressed rows match what a PNG reader expects.
    rows.push_back(0);  // filter: none
    for (int x = 0; x < width; ++x) {
      if (colour_type == 0) {
        rows.push_back(static_cast<char>(rgb[0]));
      } else {
        for (int c : rgb) rows.push_back(static_cast<char>(c));
      }
    }
  }
  WriteBytes(path, PngFile(width, height, 8, colour_type, "", rows, idat_pieces));
}

void WritePalettePng(const std::string& path, int width, int height, std::array<int, 3> rgb) {
  std::string rows;
  // Each row is filter byte 0 followed by `width` bytes of palette index 1.
  for (int y = 0; y < height; ++y) rows += '\0' + std::string(width, '\1');
  const std::string plte = {
      0, 0, 0, static_cast<char>(rgb[0]), static_cast<char>(rgb[1]), static_cast<char>(rgb[2])};
  WriteBytes(path, PngFile(width, height, 8, 3, plte, rows, 1));
}

void WriteTiff(const std::string& path, int width, int height, std::array<int, 3> rgb,
               bool rgb_samples, int compression, bool big_endian) {
  const int samples = rgb_samples ? 3 : 1;
  auto le16 = [big_endian](std::string& s, int v) {
    const char low = static_cast<char>(v), high = static_cast<char>(v >> 8);
    // Despite its name, this writes low-then-high bytes for "II" but high-then-low for "MM".
    s += big_endian ? std::string{high, low} : std::string{low, high};
  };
  auto le32 = [&](std::string& s, std::uint32_t v) {
    le16(s, big_endian ? v >> 16 : v & 0xFFFF);
    le16(s, big_endian ? v & 0xFFFF : v >> 16);
  };
  // A SHORT value sits in the first two bytes of the entry's value field.
  auto short_value = [big_endian](std::uint32_t v) { return big_endian ? v << 16 : v; };
  struct Entry {
    int tag, type;
    std::uint32_t count, value;
  };
  const std::uint32_t entries_count = 9;
  const std::uint32_t ifd = 8;
  // The BitsPerSample array goes straight after the IFD. The IFD is 2 + 9 × 12 + 4 = 114 bytes at
  // offset 8, so the array starts at 122 and the strip at 130.
  const std::uint32_t bits_at = ifd + 2 + entries_count * 12 + 4;  // three shorts when RGB
  const std::uint32_t strip_at = bits_at + 8;
  const std::uint32_t strip_size = static_cast<std::uint32_t>(width * height * samples);
  // These are standard TIFF tags: width, length, bits per sample, compression, photometric (2 RGB,
  // 1 grey), strip offset, samples per pixel, rows per strip and strip byte count. Type 3 is SHORT
  // and 4 is LONG.
  const std::vector<Entry> entries = {
      {256, 3, 1, static_cast<std::uint32_t>(width)},
      {257, 3, 1, static_cast<std::uint32_t>(height)},
      {258, 3, static_cast<std::uint32_t>(samples), rgb_samples ? bits_at : 8},
      {259, 3, 1, static_cast<std::uint32_t>(compression)},
      {262, 3, 1, rgb_samples ? 2u : 1u},
      {273, 4, 1, strip_at},
      {277, 3, 1, static_cast<std::uint32_t>(samples)},
      {278, 3, 1, static_cast<std::uint32_t>(height)},
      {279, 4, 1, strip_size},
  };
  std::string tif = big_endian ? "MM" : "II";
  le16(tif, 42);
  le32(tif, ifd);
  le16(tif, entries_count);
  for (const Entry& e : entries) {
    le16(tif, e.tag);
    le16(tif, e.type);
    le32(tif, e.count);
    // A single SHORT is stored in the first two bytes of the value field. An RGB BitsPerSample,
    // with a count of 3, instead stores the offset of its array.
    le32(tif, e.type == 3 && e.count == 1 ? short_value(e.value) : e.value);
  }
  le32(tif, 0);
  // Four values fill the 8 bytes reserved for the array. For grey pictures the value sits inline,
  // but the bytes are still written, so the strip stays at 130.
  for (int i = 0; i < 4; ++i) le16(tif, 8);  // bits per sample values (8 bytes reserved)
  for (int p = 0; p < width * height; ++p) {
    for (int c = 0; c < samples; ++c) tif.push_back(static_cast<char>(rgb[c]));
  }
  WriteBytes(path, tif);
}

}  // namespace morvento::testing
