/*
 * Appends a fixed set of electronic-invoice vouchers built from customers and articles already
 * present in the rows, and draws the pictures their designs show. AddVoucher reads articles from
 * Stock\Articulo and customers from Ventas\Clientes, so those tables must be filled before
 * AddInvoiceShowcase runs; it then writes each voucher's lines, header, VAT totals, cash payment
 * and, unless the voucher has no authorisation, its authorisation row. The picture half paints
 * each pixel through a Painter function, compresses the image to JPEG in memory with libjpeg and
 * writes the bytes through the platform file system.
 */
#include "demo_invoices.h"

#include <jpeglib.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

#include "business/code_counter.h"
#include "demo_random.h"
#include "platform/ini_file.h"
#include "platform/whole_file.h"
#include "xbase/core/date.h"
#include "xbase/core/text.h"

namespace morvento::demo {

namespace {

using xbase::operator""_cp1252;
using xbase::Date;
using xbase::Value;

// Showcase vouchers are numbered at a point of sale of their own, so they never meet the
// history's numbers; their codes ("00FE....") lie outside the history's code sequence.
constexpr std::string_view kPointOfSale = "0004";
// The FeDesign row is written for this branch; the voucher 02FE0001 carries the same two-character
// prefix.
constexpr std::string_view kDesignBranch = "02";
// The same day as the history's last day.
const Date kDate = Date::FromCivil(2026, 3, 31);

// Linear search by field name; the first match wins.
const Value* Find(const Row& row, std::string_view field) {
  for (const auto& [name, value] : row.values) {
    if (name == field) return &value;
  }
  return nullptr;
}

// A missing field or one of the wrong type reads as an empty string, and as zero in NumberOf.
std::string TextOf(const Row& row, std::string_view field) {
  const Value* value = Find(row, field);
  return value != nullptr && value->is_character() ? value->text() : std::string();
}

double NumberOf(const Row& row, std::string_view field) {
  const Value* value = Find(row, field);
  return value != nullptr && value->is_numeric() ? value->number() : 0;
}

double Round2(double value) { return std::round(value * 100) / 100; }

// The first customer of a VAT condition.
std::string CustomerOf(const DemoRows& rows, char condition) {
  // Falls back to the first customer when no row has the condition, so the customer table must not
  // be empty.
  for (const Row& row : *rows.Find("Ventas\\Clientes")) {
    if (TextOf(row, "CIVA") == std::string(1, condition)) return TextOf(row, "CCOD");
  }
  return TextOf(rows.Find("Ventas\\Clientes")->front(), "CCOD");
}

// Vouchers are given as aggregates in field order: code, letter, kind, authority code, customer,
// currency, rate, lines, authorisation, number.
struct Showcase {
  std::string code, letter, kind = "FA", authority_code, customer, currency;
  double rate = 1;
  int lines = 3;
  enum class Authorisation { kCae, kCaea, kNone } authorisation = Authorisation::kCae;
  long number = 1;
};

// Uses the same line arithmetic as the history's documents, with articles picked by position
// instead of at random.
void AddVoucher(DemoRows& rows, const Showcase& s) {
  const std::vector<Row>& articles = *rows.Find("Stock\\Articulo");
  double net21 = 0, vat21 = 0, net105 = 0, vat105 = 0, total = 0;
  std::string line_code = " ";
  for (int i = 0; i < s.lines; ++i) {
    const Row& article = articles[static_cast<std::size_t>(i * 7) % articles.size()];
    const double rate = NumberOf(article, "AIVA");
    const double gross = NumberOf(article, "APRE");
    const double net = std::round(gross / (1 + rate / 100) * 100000) / 100000;
    // Quantities cycle 1, 2, 3, 4, 5.
    const double quantity = 1 + i % 5;
    // Letter A lines hold net prices, every other letter VAT-inclusive ones.
    const bool a = s.letter == "A";
    const double price = a ? net : gross;
    const double vat = std::round((a ? net * rate / 100 : gross - net) * 100000) / 100000;
    (rate > 20 ? net21 : net105) += net * quantity;
    (rate > 20 ? vat21 : vat105) += (gross - net) * quantity;
    total += (a ? price + vat : price) * quantity;
    line_code = business::Incremi(line_code);
    rows.Append("Ventas\\RenFac")
        .Set("RFAC", s.code)
        .Set("RCOD", line_code)
        .Set("RPRO", TextOf(article, "ACOD"))
        .Set("RCAN", quantity)
        .Set("RPRE", price)
        .Set("RIVA", vat)
        .Set("RNOGRA", 0.0)
        .Set("RPORC", 0.0)
        .Set("RECUC", 0.0)
        .Set("RCANAUX", 0.0)
        .Set("RSERVICE", false)
        .Set("RENTRENOW", false)
        .Set("RPEDI", false);
  }
  // Only the finished sums are rounded to cents, as in the history.
  total = Round2(total);
  Row& row = rows.Append("Ventas\\Facturas");
  row.Set("FCOD", s.code)
      .Set("FNUM", std::string(kPointOfSale) + xbase::PadLeft(std::to_string(s.number), 8, '0'));
  row.Set("FFECHA", kDate).Set("FPARTE", xbase::Dtos(kDate) + "0").Set("FSTATE", " ");
  row.Set("FCOMPRO", s.kind).Set("FTIPO", s.letter).Set("FPAGO", "E");
  row.Set("FCLI", s.customer).Set("FVEN", "00001").Set("FNETO", Round2(net21 + net105));
  row.Set("FNOGRA", 0.0).Set("FTOTAL", total).Set("FSALDO", 0.0).Set("FDOLAR", "N");
  row.Set("FMONE", s.currency).Set("FMONECTZ", s.rate).Set("FCODDIR", "").Set("FUSER", "02");
  row.Set("FSTOCK", true).Set("FTER", false).Set("FHORA", "11:30:00");
  rows.Append("Ventas\\IvaVen")
      .Set("IFAC", s.code)
      .Set("INETOGRA", Round2(net21))
      .Set("IIVA1", Round2(vat21))
      .Set("INETOGRA3", Round2(net105))
      .Set("IIVA3", Round2(vat105))
      .Set("IBRUTO", total);
  rows.Append("Ventas\\FactuCon").Set("FCOD", s.code).Set("FTIPO", "E").Set("FIMPORTE", total);
  // Vouchers without authorisation stop before the FECaeFac row.
  if (s.authorisation == Showcase::Authorisation::kNone) return;
  // The CAE is a fixed prefix followed by the four-digit voucher number; kCaea only sets FCAEA.
  rows.Append("Ventas\\FECaeFac")
      .Set("FCOD", s.code)
      .Set("FESTADO", "A")
      .Set("FCAE", "7612345678" + xbase::PadLeft(std::to_string(s.number), 4, '0'))
      .Set("FCAEA", s.authorisation == Showcase::Authorisation::kCaea)
      .Set("FHORA", "11:30:05")
      .Set("FTIPOCBTE", s.authority_code)
      .Set("FVTOCAE", kDate.AddDays(10));
}

void AddShowcaseDesign(DemoRows& rows) {
  rows.Append("Ventas\\FeDesign")
      .Set("PSUC", kDesignBranch)
      .Set("PLOGOP", true)
      .Set("PLOGOPATH", "KMX\\LogoDemo.jpg")
      .Set("PFONDOG", true)
      .Set("PFONDOPATH", "KMX\\FondoDemo.jpg")
      .Set("PDIGIITEM", 2)
      .Set("PCOPIAS", 3)
      .Set("PINICIO", Date::FromCivil(2009, 3, 2))
      .Set("PLINEPDF", 26)
      .Set("PLEFTORIGH", "L")
      .Set("PLEY1", "Defensa de las y los consumidores: 0800-666-1518")
      .Set("PLEY2", "Sucursal Río Cuarto: tres copias por comprobante."_cp1252);
}

// ---- pictures -------------------------------------------------------------------------------

using Painter = std::function<std::array<int, 3>(int x, int y)>;

// Paints a width × height RGB image row by row into one buffer, three bytes per pixel, then
// compresses it at quality 88.
void WriteJpeg(platform::FileSystem& fs, const std::string& path, int width, int height,
               const Painter& paint) {
  std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::array<int, 3> rgb = paint(x, y);
      for (int c = 0; c < 3; ++c)
        pixels[(static_cast<std::size_t>(y) * width + x) * 3 + c] =
            static_cast<unsigned char>(rgb[c]);
    }
  }
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // jpeg_mem_dest allocates the output buffer and sets its size when compression finishes; it is
  // copied into a string before the buffer is freed.
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 88, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = &pixels[static_cast<std::size_t>(info.next_scanline) * width * 3];
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  const std::string bytes(reinterpret_cast<const char*>(buffer), size);
  jpeg_destroy_compress(&info);
  std::free(buffer);
  // Creates the folder above the file, everything before its last '/'; every caller passes a path
  // with a slash.
  fs.CreateDirectory(path.substr(0, path.rfind('/')));
  platform::WriteWholeFile(fs, path, bytes);
}

// A band of colour with a darker frame: the shape of a logo, no real one.
Painter Badge(std::array<int, 3> fill, std::array<int, 3> mark, int width, int height) {
  // The frame is a tenth of the height thick; inside it, diagonal bands height / 3 + 1 pixels wide
  // repeat in threes, and the first of each three takes the frame colour, so a 96-pixel-high badge
  // has a 9-pixel frame and 33-pixel bands.
  return [=](int x, int y) -> std::array<int, 3> {
    const int border = height / 10;
    if (x < border || y < border || x >= width - border || y >= height - border) return mark;
    const bool stripe = ((x + y) / (height / 3 + 1)) % 3 == 0;
    return stripe ? mark : fill;
  };
}

}  // namespace

// Must run after customers and articles exist, since CustomerOf and AddVoucher read them from
// rows.
void AddInvoiceShowcase(DemoRows& rows) {
  using A = Showcase::Authorisation;
  const std::string registered = CustomerOf(rows, 'I');
  const std::string consumer = CustomerOf(rows, 'C');
  const std::string monotributo = CustomerOf(rows, 'M');
  const std::string exempt = CustomerOf(rows, 'E');
  // The line counts 60, 30 and 4 match the three-, two- and one-page codes of the header; two
  // vouchers use currency "DOL" at rate 1050.
  const Showcase vouchers[] = {
      {"00FE0001", "A", "FA", "001", registered, "", 1, 60, A::kCae, 1},
      {"00FE0002", "A", "FA", "001", registered, "", 1, 30, A::kCae, 2},
      {"00FE0003", "C", "FA", "011", consumer, "", 1, 4, A::kCae, 1},
      {"00FE0004", "M", "FA", "051", monotributo, "", 1, 3, A::kCae, 1},
      {"00FE0005", "E", "FA", "019", exempt, "DOL", 1050, 3, A::kCae, 1},
      {"00FE0006", "A", "FA", "001", registered, "DOL", 1050, 5, A::kCae, 3},
      {"00FE0007", "B", "FA", "", consumer, "", 1, 2, A::kNone, 1},
      {"00FE0008", "B", "FA", "006", consumer, "", 1, 2, A::kCaea, 2},
      {"02FE0001", "A", "FA", "001", registered, "", 1, 8, A::kCae, 4},
  };
  for (const Showcase& voucher : vouchers) AddVoucher(rows, voucher);
  AddShowcaseDesign(rows);
}

// Each badge is given its own image size so its frame reaches the image edges.
void WriteDemoPictures(platform::FileSystem& fs, const std::string& folder) {
  WriteJpeg(fs, folder + "/KMX/LogoAfip.jpg", 372, 96,
            Badge({230, 240, 250}, {20, 60, 140}, 372, 96));
  WriteJpeg(fs, folder + "/KMX/LogoFen.jpg", 284, 132,
            Badge({250, 235, 220}, {120, 30, 30}, 284, 132));
  WriteJpeg(fs, folder + "/KMX/LogoDemo.jpg", 504, 132,
            Badge({235, 250, 235}, {30, 110, 60}, 504, 132));
  WriteJpeg(fs, folder + "/KMX/FondoDemo.jpg", 298, 386, [](int x, int y) -> std::array<int, 3> {
    // A checkerboard of 24-pixel squares alternating shades 246 and 252, with blue held at 255.
    const int shade = 246 + ((x / 24 + y / 24) % 2) * 6;
    return {shade, shade, 255};
  });
}

}  // namespace morvento::demo
