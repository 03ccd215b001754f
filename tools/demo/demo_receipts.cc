// Receipts that show every side of the receipt document: one of 20 values of every kind for a
// customer whose name needs two lines, one of branch 01 (whose design asks for two copies), and
// one whose imputations fill more than a page; and the signature picture every receipt
// carries. Fixed rows, appended after the generated history so that earlier answers stay as
// they were.
#include "demo_receipts.h"

#include <jpeglib.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "demo_data.h"
#include "demo_random.h"
#include "xbase/core/text.h"

namespace morvento::demo {

namespace {

using xbase::Date;
using xbase::operator""_cp1252;

// Every value, imputation and receipt row written in this file carries this one date, so all three
// demo receipts fall on the same day.
const Date kReceiptDay = Date::FromCivil(2026, 3, 30);

// The keys one receipt is written under. AddValues, AddImputations and AddReceipt all take it, so
// a receipt's value, imputation and invoice-table rows share one code.
struct DemoReceipt {
  std::string code;    // FCOD: branch + sequence
  std::string number;  // FNUM: point of sale + number
  std::string customer;
  std::string user;
};

// Linear search of the row's (field, value) pairs; the first pair whose name matches exactly, case
// included, wins. Returns nullptr when the row never set the field. The pointer aims into
// row.values and is good only while that row is unchanged.
const xbase::Value* FieldOf(const Row& row, std::string_view field) {
  for (const auto& [name, value] : row.values) {
    if (name == field) return &value;
  }
  return nullptr;
}

// Yields an empty string both when the field is absent and when its value is not character data,
// so callers can compare the result without checking first.
std::string TextOf(const Row& row, std::string_view field) {
  const xbase::Value* v = FieldOf(row, field);
  return v != nullptr && v->is_character() ? v->text() : std::string();
}

void AddLongNamedCustomer(DemoRows& rows) {
  // The customer takes the locality code of the first locality row, so the locality table must
  // already hold a row when this runs.
  const std::string locality = TextOf(rows.Of("Principa\\Localida").front(), "LCOD");
  rows.Append("Ventas\\Clientes")
      .Set("CCOD", kLongNameCustomer)
      .Set("CRASO", "Cooperativa de Provisión de Almaceneros Minoristas"_cp1252)
      .Set("CDIR", "Av. Colón 1234"_cp1252)
      .Set("CLOC", locality)
      .Set("CCP", "5000")
      .Set("CIVA", "I")
      .Set("CCUIT", FormatCuit(30, "71234567"))
      .Set("CNOMIN", "CUIT")
      .Set("CTEL", "0351 4123456")
      .Set("CEMAIL", "tesoreria@cooperativa-demo.com.ar")
      .Set("CMONE", "")
      .Set("CDGR", "I")
      .Set("CREVENTA", "N")
      .Set("CALIDGR", 0.0)
      .Set("CARBA", false)
      .Set("CALTA", kDemoFirstDay);
}

// The first on-account invoices of a branch in the generated history: the documents the demo
// receipts are applied to.
std::vector<const Row*> InvoicesOf(DemoRows& rows, std::string_view branch, std::size_t count) {
  // Holds pointers into the invoice table's vector. They stay valid only until that vector grows,
  // so callers must use them before appending more invoice rows.
  std::vector<const Row*> invoices;
  for (const Row& row : rows.Of("Ventas\\Facturas")) {
    // Stops at count matches; if the history holds fewer matching invoices, fewer come back.
    if (invoices.size() == count) break;
    // Only on-account invoices ("FA", payment "C") whose state is not "N" and whose code starts
    // with the branch qualify. Receipts from AddReceipt are "RE", so they are never picked.
    if (TextOf(row, "FCOMPRO") == "FA" && TextOf(row, "FPAGO") == "C" &&
        TextOf(row, "FSTATE") != "N" && TextOf(row, "FCOD").starts_with(branch)) {
      invoices.push_back(&row);
    }
  }
  return invoices;
}

struct DemoValue {
  std::string_view kind;
  std::string_view currency;
  std::string_view bank;
  double amount;
};

// Writes one Cobranza\Recibo row per value, numbered in order, and returns the sum of the amounts,
// negative ones included, as the receipt's total.
double AddValues(DemoRows& rows, const DemoReceipt& r, const std::vector<DemoValue>& values) {
  double total = 0;
  int line = 0;
  for (const DemoValue& v : values) {
    // RREN is the 1-based line number padded to three digits, "001" to "020" for the 20 values of
    // kEveryKind.
    rows.Append("Cobranza\\Recibo")
        .Set("RCOD", r.code)
        .Set("RREN", xbase::PadLeft(std::to_string(++line), 3, '0'))
        .Set("RTIPO", v.kind)
        .Set("RMONE", v.currency)
        .Set("RBAN", v.bank)
        .Set("RFECHA", kReceiptDay)
        .Set("RTOTAL", v.amount);
    total += v.amount;
  }
  return total;
}

// Applies the same amount, each, to every listed invoice: one Cobranza\ReciDeta row per invoice,
// linking the receipt's code to the invoice's FCOD.
void AddImputations(DemoRows& rows, const DemoReceipt& r, const std::vector<const Row*>& invoices,
                    double each) {
  for (const Row* invoice : invoices) {
    rows.Append("Cobranza\\ReciDeta")
        .Set("RCODREC", r.code)
        .Set("RCODFAC", TextOf(*invoice, "FCOD"))
        .Set("RFECHA", kReceiptDay)
        .Set("RIMP", each);
  }
}

// The receipt itself goes into the invoice table as kind "RE", letter "X", with a zero balance.
// FTOTAL is rounded to cents, so 5000.004 becomes 5000.00.
void AddReceipt(DemoRows& rows, const DemoReceipt& r, double total) {
  rows.Append("Ventas\\Facturas")
      .Set("FCOD", r.code)
      .Set("FNUM", r.number)
      .Set("FFECHA", kReceiptDay)
      .Set("FPARTE", "202603300")
      .Set("FSTATE", " ")
      .Set("FCOMPRO", "RE")
      .Set("FTIPO", "X")
      .Set("FPAGO", "C")
      .Set("FCLI", r.customer)
      .Set("FVEN", "00001")
      .Set("FNETO", 0.0)
      .Set("FNOGRA", 0.0)
      .Set("FTOTAL", std::round(total * 100) / 100)
      .Set("FSALDO", 0.0)
      .Set("FDOLAR", "N")
      .Set("FMONE", "")
      .Set("FMONECTZ", 1.0)
      .Set("FUSER", r.user)
      .Set("FSTOCK", false)
      .Set("FTER", false)
      .Set("FHORA", "11:45:00");
}

// Every kind of value a receipt knows, then more cash and cheques: 20 lines, two pages.
const std::vector<DemoValue> kEveryKind = {
    {"P", "", "", 150000.00},    {"D", "DOL", "", 1050.00},  {"C", "", "011", 85000.50},
    {"I", "", "", 3150.25},      {"B", "", "", 2890.10},     {"G", "", "", 4200.00},
    {"O", "", "", 1200.00},      {"S", "", "", 980.40},      {"Z", "", "", 500.00},
    {"T", "", "", 64000.00},     {"V", "", "", -2500.00},    {"L", "DOL", "", -105.00},
    {"A", "", "014", 230000.00}, {"A", "", "191", 45000.00}, {"C", "", "072", 12345.67},
    {"C", "", "285", 9876.54},   {"P", "", "", 20000.00},    {"C", "", "011", 31000.00},
    {"P", "", "", 7500.00},      {"C", "", "014", 18250.00}};

}  // namespace

// Adds the long-named customer first, since the first receipt is made out to it. In each receipt
// the invoices are chosen and imputed before AddReceipt appends to the invoice table, which keeps
// InvoicesOf's pointers valid while they are used.
void AddReceiptRows(DemoRows& rows) {
  AddLongNamedCustomer(rows);

  const DemoReceipt every_kind{std::string(kEveryKindReceipt), "000100900001",
                               std::string(kLongNameCustomer), "01"};
  const double total = AddValues(rows, every_kind, kEveryKind);
  // Up to six branch-00 invoices receive 1000.00 each.
  AddImputations(rows, every_kind, InvoicesOf(rows, "00", 6), 1000.00);
  AddReceipt(rows, every_kind, total);
  rows.Append("Cobranza\\ObseReci")
      .Set("OCOD", every_kind.code)
      .Set("OOB1", "Pago a cuenta de las facturas indicadas.")
      .Set("OOB2", "Cheques sujetos a acreditación."_cp1252)
      .Set("OOB3", "Retenciones según certificados adjuntos."_cp1252);

  const DemoReceipt other_branch{std::string(kOtherBranchReceipt), "000200900001", "0000010", "02"};
  // Two branch-01 invoices get 2500.00 each, 5000.00 in all, which equals the values 3000 + 1500 +
  // 500 passed to AddValues below.
  AddImputations(rows, other_branch, InvoicesOf(rows, "01", 2), 2500.00);
  AddReceipt(rows, other_branch,
             AddValues(rows, other_branch,
                       {{"P", "", "", 3000.00}, {"C", "", "072", 1500.00}, {"T", "", "", 500.00}}));

  const DemoReceipt many_imputations{std::string(kManyImputationsReceipt), "000100900002",
                                     "0000003", "01"};
  // 19 × 100.00 = 1900.00 is imputed, equal to the values 1500 + 400.
  AddImputations(rows, many_imputations, InvoicesOf(rows, "00", 19), 100.00);
  AddReceipt(rows, many_imputations,
             AddValues(rows, many_imputations, {{"A", "", "011", 1500.00}, {"P", "", "", 400.00}}));
}

void WriteSignaturePicture(const std::string& path) {
  // A blue hand-drawn-looking stroke over white, 364 x 144 pixels (the 182.4 x 72 points it
  // is printed at, at about 144 dpi).
  constexpr int kWidth = 364, kHeight = 144;
  // Row-major RGB, three bytes per pixel, with every byte set to 255 so the image starts white.
  std::vector<unsigned char> pixels(static_cast<std::size_t>(kWidth) * kHeight * 3, 255);
  // Paints a 3 × 3 block centred on (x, y), so strokes are three pixels thick; pixels that fall
  // outside the image are skipped.
  auto ink = [&](int x, int y) {
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        const int px = x + dx, py = y + dy;
        if (px < 0 || py < 0 || px >= kWidth || py >= kHeight) continue;
        unsigned char* p = &pixels[(static_cast<std::size_t>(py) * kWidth + px) * 3];
        p[0] = 20, p[1] = 40, p[2] = 140;
      }
    }
  };
  for (int x = 30; x < 330; ++x) {
    // t runs from 0 at x = 30 to 299/300 at x = 329.
    const double t = (x - 30) / 300.0;
    // A sine wiggle whose swing shrinks as t grows, plus a slow cosine drift. At x = 30, y = 70 +
    // 0 + 10 = 80. Since the terms are bounded by 28 and 10, y stays within 32..108, inside the
    // 144 rows.
    const int y = static_cast<int>(70 + 28 * std::sin(t * 14) * (1 - t) + 10 * std::cos(t * 5));
    ink(x, y);
  }
  for (int x = 40; x < 320; ++x) ink(x, 118);  // the line under the signature

  // Binary mode, because the JPEG stream is raw bytes.
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) throw std::runtime_error("cannot write " + path);
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  // The error manager must be attached before jpeg_create_compress. libjpeg's standard manager
  // ends the process on a fatal error instead of returning.
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, file);
  // Size and colour space must be set before jpeg_set_defaults, which reads in_color_space to
  // choose its defaults.
  info.image_width = kWidth;
  info.image_height = kHeight;
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  // Quality 90, with quantisation tables kept baseline-compatible.
  jpeg_set_quality(&info, 90, TRUE);
  jpeg_start_compress(&info, TRUE);
  // Writes one scanline per call; next_scanline advances after each, and the row pointer is that
  // line's offset into the buffer.
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = &pixels[static_cast<std::size_t>(info.next_scanline) * kWidth * 3];
    jpeg_write_scanlines(&info, &row, 1);
  }
  // Flushes the remaining compressed data to the file before the compressor is destroyed and the
  // file closed.
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::fclose(file);
}

}  // namespace morvento::demo
