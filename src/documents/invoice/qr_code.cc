/*
 * Turns the fields of an authorised voucher into the authority's JSON payload, wraps the payload
 * in the verification text and draws that text as a greyscale JPEG written to a file. QrPayload
 * builds the members as text in a fixed order, and QrText appends their Base64. GenerateQr runs
 * QrJpeg, which encodes with libqrencode, rasterises the matrix with Raster and compresses it with
 * libjpeg through EncodeJpeg. Failures come back as an empty picture, or as false with one log
 * line.
 */
#include "documents/invoice/qr_code.h"

#include <jpeglib.h>
#include <qrencode.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <vector>

#include "json/json_text.h"
#include "sql/base64.h"
#include "xbase/core/date.h"
#include "xbase/core/number_format.h"
#include "xbase/core/text.h"

namespace morvento::documents::invoice {

using xbase::operator""_cp1252;

namespace {

// Receiver identity types of the authority.
constexpr int kReceiverCuit = 80;
constexpr int kReceiverDni = 96;
constexpr int kReceiverNone = 99;

// Keeps only ASCII digits, so "20-12345678-9" gives "20123456789".
std::string DigitsOf(std::string_view text) {
  std::string digits;
  for (char c : text) {
    if (c >= '0' && c <= '9') digits += c;
  }
  return digits;
}

// An unquoted JSON number made of the digits of a text: no leading zeros, 0 when none.
std::string DigitNumber(std::string_view text) {
  std::string digits = DigitsOf(text);
  // Removes leading zeros: "0002" gives "2", and "000" or a text with no digits gives "0".
  const std::size_t first = digits.find_first_not_of('0');
  return first == std::string::npos ? "0" : digits.substr(first);
}

// Two decimals, as the payload's "importe" and "ctz" members show them (1234.50).
std::string Decimal2(double value) { return xbase::FormatNumberTrimmed(value, 30, 2); }

std::string Member(std::string_view key, std::string_view value) {
  return "\"" + std::string(key) + "\":" + std::string(value);
}

// The text passes through JsonFormat before it is put in quotes.
std::string Quoted(std::string_view text) { return "\"" + json::JsonFormat(text) + "\""; }

// Lets unique_ptr release the libqrencode matrix with QRcode_free on every return path.
struct QrCodeDeleter {
  void operator()(QRcode* code) const { QRcode_free(code); }
};

// The greyscale raster: white quiet zone, black dark modules.
std::vector<unsigned char> Raster(const QRcode& code, int& side) {
  // side is returned through the reference. A 21-module code gives 21 + 8 = 29 modules and 29 × 8
  // = 232 pixels per side. The buffer starts all white (255), which forms the quiet zone.
  const int modules = code.width + 2 * kQrQuietZoneModules;
  side = modules * kQrPixelsPerModule;
  std::vector<unsigned char> pixels(static_cast<std::size_t>(side) * side, 255);
  for (int y = 0; y < code.width; ++y) {
    for (int x = 0; x < code.width; ++x) {
      // Bit 0 of each libqrencode byte marks a dark module; the other bits are not looked at.
      if ((code.data[y * code.width + x] & 1) == 0) continue;
      const int top = (y + kQrQuietZoneModules) * kQrPixelsPerModule;
      const int left = (x + kQrQuietZoneModules) * kQrPixelsPerModule;
      for (int dy = 0; dy < kQrPixelsPerModule; ++dy) {
        unsigned char* row = &pixels[static_cast<std::size_t>(top + dy) * side + left];
        std::fill(row, row + kQrPixelsPerModule, 0);
      }
    }
  }
  return pixels;
}

std::string EncodeJpeg(const std::vector<unsigned char>& pixels, int side) {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // libjpeg allocates the output buffer itself. buffer and size are final only after
  // jpeg_finish_compress, so the copy into bytes comes after that call and before std::free.
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = static_cast<JDIMENSION>(side);
  info.image_height = static_cast<JDIMENSION>(side);
  info.input_components = 1;
  info.in_color_space = JCS_GRAYSCALE;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, kQrJpegQuality, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    // Writes one greyscale row per call; next_scanline advances by one each time.
    JSAMPROW row = const_cast<unsigned char*>(&pixels[info.next_scanline * side]);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  std::string bytes(reinterpret_cast<const char*>(buffer), size);
  jpeg_destroy_compress(&info);
  std::free(buffer);
  return bytes;
}

}  // namespace

std::string QrPayload(const QrVoucher& v) {
  // Padded to 12 so the point of sale (first 4) and the number (next 8) can be cut with substr
  // without going out of range, even for a short stored number.
  const std::string number = xbase::PadRight(v.number, 12);
  std::string receiver_type = std::to_string(kReceiverCuit);
  std::string receiver = DigitNumber(v.customer_cuit);
  // The receiver falls back from CUIT to DNI to none by whether digits are present, not by
  // blankness. A CUIT of "--" counts as no CUIT.
  if (DigitsOf(v.customer_cuit).empty()) {
    const bool has_dni = !DigitsOf(v.customer_dni).empty();
    receiver_type = std::to_string(has_dni ? kReceiverDni : kReceiverNone);
    receiver = has_dni ? DigitNumber(v.customer_dni) : "0";
  }
  const std::string currency = xbase::AllTrim(v.currency_code);
  // This order is the payload's order. Numeric members are left unquoted.
  const std::vector<std::string> members = {
      Member("ver", "1"),
      Member("fecha", Quoted(xbase::IsoDate(v.date))),
      Member("cuit", DigitNumber(v.issuer_cuit)),
      Member("ptoVta", DigitNumber(number.substr(0, 4))),
      Member("tipoCmp", DigitNumber(v.voucher_code)),
      Member("nroCmp", DigitNumber(number.substr(4, 8))),
      Member("importe", Decimal2(std::fabs(v.total))),
      Member("moneda", Quoted(currency.empty() ? "PES" : currency)),
      Member("ctz", Decimal2(v.rate == 0 ? 1 : v.rate)),
      Member("tipoDocRec", receiver_type),
      Member("nroDocRec", receiver),
      Member("tipoCodAut", Quoted("E")),
      Member("codAut", DigitNumber(v.authorisation)),
  };
  // Joined with commas and no blanks, giving one line of JSON.
  std::string payload = "{";
  for (std::size_t i = 0; i < members.size(); ++i) {
    if (i > 0) payload += ",";
    payload += members[i];
  }
  return payload + "}";
}

std::string QrText(std::string_view verification_address, std::string_view payload) {
  return std::string(verification_address) + "?p=" + sql::HbBase64(payload);
}

std::string QrJpeg(std::string_view text) {
  // Version 0 lets libqrencode pick the smallest version that holds the bytes at level M. It
  // returns null when the text does not fit or encoding fails.
  std::unique_ptr<QRcode, QrCodeDeleter> code(
      QRcode_encodeData(static_cast<int>(text.size()),
                        reinterpret_cast<const unsigned char*>(text.data()), 0, QR_ECLEVEL_M));
  if (!code) return {};
  int side = 0;
  const std::vector<unsigned char> pixels = Raster(*code, side);
  return EncodeJpeg(pixels, side);
}

// The picture is made before the file is touched, so a failed encoding leaves the file as it was.
bool GenerateQr(platform::FileSystem& fs, std::string_view text, const std::string& jpeg_path,
                const std::function<void(std::string_view)>& log) {
  const std::string jpeg = QrJpeg(text);
  if (jpeg.empty()) {
    if (log) log(" Falta Archivo de configuración QrCodelib.Dll !!!"_cp1252);
    return false;
  }
  try {
    // Opened read-write, not created, so the file must already exist. Truncating first drops any
    // bytes of a longer earlier picture. An std::exception from opening, truncating or writing
    // gives false.
    auto file = fs.Open(jpeg_path, platform::OpenMode::kReadWrite);
    file->Truncate(0);
    file->WriteAt(0, std::span(reinterpret_cast<const std::uint8_t*>(jpeg.data()), jpeg.size()));
    return true;
  } catch (const std::exception&) {
    if (log) log(" No se puede ejecutar Bmp2Jpg.exe");
    return false;
  }
}

}  // namespace morvento::documents::invoice
