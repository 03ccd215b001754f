// The electronic invoice document over a table of vouchers: every letter and kind, credit
// invoices, credit notes with the invoices they cancel, debit notes, vouchers without an
// authorisation or with an advance one, foreign currency, 0 to 60 items, 1 to 3 copies, long
// and accented texts. Each file is checked by independent readers: qpdf, pdftotext, and the
// page rendered at 300 dpi with its QR code decoded by zbarimg.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/temp_dir.h"
#include "documents/invoice/fe_pdf.h"
#include "documents/invoice/invoice_texts.h"
#include "documents/invoice/qr_code.h"
#include "documents/pdf_test_support.h"
#include "xbase/core/text.h"

namespace morvento::documents::invoice {
namespace {

using morvento::testing::CommandResult;
using morvento::testing::PassesQpdfCheck;
using morvento::testing::PdfTestEnvironment;
using morvento::testing::ReadBytes;
using morvento::testing::RunCommand;
using morvento::testing::TempDir;
using morvento::xbase::operator""_cp1252;

// Every authorised case prints this code, and Payload ends with it as codAut.
constexpr std::string_view kCae = "71234567890123";

// A letter-A invoice of `items` lines of 2 x 100 at 21 %, authorised.
void FillBase(TFEPdf& doc, int items) {
  doc.oEnca.RaSo = "Distribuidora del Plata S.A.";
  // The _cp1252 literals store accented text in CP1252 bytes. The expected texts below are UTF-8,
  // because that is how pdftotext returns them.
  doc.oEnca.Dom = std::string("Av. Colón 1234"_cp1252);
  doc.oEnca.Loc = std::string("Córdoba"_cp1252);
  doc.oEnca.CP = "5000";
  doc.oEnca.IVA = "I";
  doc.oEnca.CUIT = "30-71234567-1";
  doc.oEnca.IngBru = "901-123456-7";
  doc.oEnca.Tele = "0351-4000000";
  doc.oEnca.Mail = "ventas@plata.com.ar";
  doc.oCliente.Codigo = "0000003";
  doc.oCliente.RaSo = std::string("Almacén Don Pepe"_cp1252);
  doc.oCliente.Cuit = "20-12345678-9";
  doc.oCliente.IVA = "I";
  doc.oCliente.Dom = std::string("San Martín 55"_cp1252);
  doc.oCompro.Compro = "FA";
  doc.oCompro.Tipo = "A";
  doc.oCompro.TipoCbte = "001";
  doc.oCompro.Numero = "000200001234";
  // This date is the payload's fecha. The authorisation expiry ten days later prints as 10/04/2026
  // in letter_a.
  doc.oCompro.Fecha = xbase::Date::FromCivil(2026, 3, 31);
  doc.oCompro.ConVen = "Contado";
  doc.oCompro.Vendedor = "00012 Juan Vendedor";
  doc.oCompro.Usuario = "01 Administrador";
  doc.oParams.Inicio = xbase::Date::FromCivil(2010, 5, 1);
  doc.oParams.Ley1 = "Gracias por su compra";
  doc.cCAE = std::string(kCae);
  doc.cVtoCAE = doc.oCompro.Fecha.AddDays(10);
  // Each item comes to 2 x 100 = 200 net plus 42 VAT. With three items that gives 600, 126 and
  // 726, the figures letter_a expects.
  for (int i = 1; i <= items; ++i) {
    FeItem item;
    item.Descrip = "Articulo " + std::to_string(i);
    item.Alicuota = 21;
    item.Cantidad = 2;
    item.Unitario = 100;
    item.SubTotal = 200;
    item.IvaItem = 21;
    doc.AddItem(item);
  }
  // The totals are set by hand and not summed from the items, so a case that changes them must
  // also change its expected texts and payload.
  doc.oTotales.Neto21 = 200.0 * items;
  doc.oTotales.Iva21 = 42.0 * items;
  doc.oTotales.Total = 242.0 * items;
}

struct VoucherCase {
  std::string name;
  int items;
  // Runs after FillBase, so it only needs to override what differs from the base letter-A invoice.
  std::function<void(TFEPdf&)> change;
  int pages;                       // in the whole file
  std::vector<std::string> texts;  // UTF-8, as pdftotext gives them
  // Strings that must not appear anywhere in the extracted text.
  std::vector<std::string> absent;
  std::string payload;  // the expected payload; empty: not compared
  bool decode = false;  // render and decode the QR code
};

// The fixed parts come from FillBase. cuit is the issuer's CUIT without dashes, ptoVta 2 comes
// from the "0002" that starts the number, and codAut is kCae. The middle carries the fields that
// vary by case.
std::string Payload(std::string_view middle) {
  return "{\"ver\":1,\"fecha\":\"2026-03-31\",\"cuit\":30712345671,\"ptoVta\":2," +
         std::string(middle) + ",\"tipoCodAut\":\"E\",\"codAut\":71234567890123}";
}

// Built once in a function-local static and reused by every instantiation.
const std::vector<VoucherCase>& Cases() {
  static const std::vector<VoucherCase> cases = {
      {"letter_a",
       3,
       [](TFEPdf&) {},
       1,
       {"FACTURA",
        "ORIGINAL",
        "COD. 001",
        "Compr. Nro:",
        "0002-00001234",
        "CAE N°:",
        "71234567890123",
        "Vto. de CAE:",
        "10/04/2026",
        "SubT 21,00 %",
        "IVA 21,00 %",
        "600,00",
        "126,00",
        "TOTAL ($)",
        "726,00",
        "Comprobante Autorizado",
        "Almacén Don Pepe",
        "IVA Responsable Inscripto",
        "Distribuidora del Plata S.A.",
        "Articulo 3"},
       {"Página", "Subtotal Pagina", "DUPLICADO"},
       Payload("\"tipoCmp\":1,\"nroCmp\":1234,\"importe\":726.00,\"moneda\":\"PES\",\"ctz\":1.00,"
               "\"tipoDocRec\":80,\"nroDocRec\":20123456789"),
       true},
      {"letter_b_dni",
       2,
       [](TFEPdf& d) {
         // With two items the net plus VAT is 484. The 10 of perception brings the total to 494.
         // The receiver is identified by DNI, so the payload has tipoDocRec 96 and the DNI's
         // digits.
         d.oCompro.Tipo = "B";
         d.oCompro.TipoCbte = "006";
         d.oCliente.Cuit = "";
         d.oCliente.DNI = "12.345.678";
         d.oCliente.NomIn = "DNI :";
         d.oCliente.IVA = "C";
         d.oTotales.Percep = 10;
         d.oTotales.PorcPer = 2.5;
         d.oTotales.Total = 494;
       },
       1,
       {"COD. 006", "DNI :", "12.345.678", "SubTotal", "484,00", "IIBB", "2,50%", "494,00",
        "IVA Consumidor Final"},
       {"SubT 21,00 %"},
       Payload("\"tipoCmp\":6,\"nroCmp\":1234,\"importe\":494.00,\"moneda\":\"PES\",\"ctz\":1.00,"
               "\"tipoDocRec\":96,\"nroDocRec\":12345678"),
       true},
      {"letter_c_no_receiver",
       1,
       [](TFEPdf& d) {
         // With no CUIT and no DNI, the payload falls back to tipoDocRec 99 and nroDocRec 0.
         d.oCompro.Tipo = "C";
         d.oCompro.TipoCbte = "011";
         d.oCliente.Cuit = "";
         d.oEnca.IVA = "M";
       },
       1,
       {"COD. 011", "IVA Responsable Monotributo"},
       {},
       Payload("\"tipoCmp\":11,\"nroCmp\":1234,\"importe\":242.00,\"moneda\":\"PES\",\"ctz\":1.00,"
               "\"tipoDocRec\":99,\"nroDocRec\":0")},
      {"letter_m_monotributo_customer",
       1,
       [](TFEPdf& d) {
         d.oCompro.Tipo = "M";
         d.oCompro.TipoCbte = "051";
         d.oCliente.IVA = "M";
       },
       1,
       {"COD. 051", "Ley Nº 27.618", "Pequeños Contribuyentes"},
       {},
       Payload("\"tipoCmp\":51,\"nroCmp\":1234,\"importe\":242.00,\"moneda\":\"PES\",\"ctz\":1.00,"
               "\"tipoDocRec\":80,\"nroDocRec\":20123456789")},
      {"letter_e_export",
       1,
       [](TFEPdf& d) {
         d.oCompro.Tipo = "E";
         d.oCompro.TipoCbte = "019";
       },
       1,
       {"FACTURA", "COD. 019"},
       {"SubT 21,00 %"},
       Payload("\"tipoCmp\":19,\"nroCmp\":1234,\"importe\":242.00,\"moneda\":\"PES\",\"ctz\":1.00,"
               "\"tipoDocRec\":80,\"nroDocRec\":20123456789")},
      {"credit_invoice",
       2,
       [](TFEPdf& d) {
         // With two items the payload amount is 2 x 242 = 484.
         d.oCompro.TipoCbte = "201";
         d.oCompro.CBU = "0110123456789012345678";
         d.oCompro.Vencimiento = xbase::Date::FromCivil(2026, 4, 30);
       },
       1,
       {"DE CRÉDITO ELECTRÓNICA", "MiPyMEs (FCE)", "Transferencia Bancaria",
        "0110123456789012345678", "Vto para Pago:", "30/04/2026"},
       {},
       Payload("\"tipoCmp\":201,\"nroCmp\":1234,\"importe\":484.00,\"moneda\":\"PES\",\"ctz\":1.00,"
               "\"tipoDocRec\":80,\"nroDocRec\":20123456789")},
      {"credit_note",
       1,
       [](TFEPdf& d) {
         // The printed total is -242,00, but the payload's importe is 242.00, without the sign.
         d.oCompro.Compro = "NC";
         d.oCompro.TipoCbte = "003";
         d.oCompro.NumNC = "00001200,00001201";
         d.oTotales.Neto21 = -200;
         d.oTotales.Iva21 = -42;
         d.oTotales.Total = -242;
       },
       1,
       {"NOTA DE CRÉDITO", "Facturas:", "00001200,00001201", "-242,00"},
       {},
       Payload("\"tipoCmp\":3,\"nroCmp\":1234,\"importe\":242.00,\"moneda\":\"PES\",\"ctz\":1.00,"
               "\"tipoDocRec\":80,\"nroDocRec\":20123456789")},
      {"debit_note",
       1,
       [](TFEPdf& d) {
         d.oCompro.Compro = "ND";
         d.oCompro.TipoCbte = "002";
         // The 15 of internal taxes on top of 242 gives 257.
         d.oTotales.ImpInt = 15;
         d.oTotales.Total = 257;
       },
       1,
       {"NOTA DE DÉBITO", "No Grav", "15,00", "257,00"},
       {"Bon %", "Alic %"},
       Payload("\"tipoCmp\":2,\"nroCmp\":1234,\"importe\":257.00,\"moneda\":\"PES\",\"ctz\":1.00,"
               "\"tipoDocRec\":80,\"nroDocRec\":20123456789")},
      {"not_authorised",
       1,
       [](TFEPdf& d) {
         // With no CAE the test expects no QR text and no picture object. Clearing TipoCbte still
         // prints "COD. 01", the code FEDaCodigo gives for FA with letter A.
         d.cCAE.clear();
         d.oCompro.TipoCbte.clear();
       },
       1,
       {"FACTURA", "COD. 01", "TOTAL ($)"},
       {"CAE", "Comprobante Autorizado"},
       ""},
      {"advance_authorisation",
       1,
       [](TFEPdf& d) { d.lCAEA = true; },
       1,
       {"CAEA N°:", "Vto. de CAEA:"},
       {"CAE N°:"},
       Payload("\"tipoCmp\":1,\"nroCmp\":1234,\"importe\":242.00,\"moneda\":\"PES\",\"ctz\":1.00,"
               "\"tipoDocRec\":80,\"nroDocRec\":20123456789")},
      {"foreign_currency",
       1,
       [](TFEPdf& d) {
         // The code's trailing spaces do not reach the payload's moneda. The expected amounts are
         // the stored ones divided by the rate and rounded: 1234567 / 1000 prints as 1234,57, and
         // 1020304 / 1000 prints as 1020,30.
         d.oCompro.CodMone = "DOL  ";
         d.oCompro.MSYM = "DOL";
         d.oCompro.Coti = 1000;
         d.oTotales.Total = 1234567;
         d.aItems[0].SubTotal = 1020304;
       },
       1,
       {"TOTAL DOL", "1234,57", "Unit DOL", "SubTot DOL", "1020,30"},
       {"TOTAL ($)"},
       Payload("\"tipoCmp\":1,\"nroCmp\":1234,\"importe\":1234.57,\"moneda\":\"DOL\","
               "\"ctz\":1000.00,\"tipoDocRec\":80,\"nroDocRec\":20123456789"),
       true},
      {"no_items", 0, [](TFEPdf&) {}, 1, {"ORIGINAL", "Descripción"}, {"Articulo"}, ""},
      {"26_items_fill_one_page", 26, [](TFEPdf&) {}, 1, {"Articulo 26", "6292,00"}, {"Página"}, ""},
      {"27_items_take_two_pages",
       27,
       [](TFEPdf&) {},
       2,
       {"Página 1 de 2", "Página 2 de 2", "Subtotal Pagina/Transporte", "5200.00", "Articulo 27",
        "6534,00"},
       {},
       ""},
      {"52_items_take_exactly_two_pages",
       52,
       [](TFEPdf&) {},
       2,
       {"Página 2 de 2", "Articulo 52"},
       {"Página 3"},
       ""},
      {"60_items_three_copies",
       60,
       [](TFEPdf& d) { d.oParams.Copias = 3; },
       9,
       {"Página 3 de 3", "ORIGINAL", "DUPLICADO", "TRIPLICADO", "10400.00", "14520,00"},
       {},
       Payload("\"tipoCmp\":1,\"nroCmp\":1234,\"importe\":14520.00,\"moneda\":\"PES\",\"ctz\":1.00,"
               "\"tipoDocRec\":80,\"nroDocRec\":20123456789"),
       true},
      {"two_copies",
       1,
       [](TFEPdf& d) { d.oParams.Copias = 2; },
       2,
       {"ORIGINAL", "DUPLICADO"},
       {"TRIPLICADO"},
       ""},
      {"no_copies_still_one", 1, [](TFEPdf& d) { d.oParams.Copias = 0; }, 1, {"ORIGINAL"}, {}, ""},
      {"long_accented_and_escaped_texts",
       1,
       [](TFEPdf& d) {
         // Parentheses and backslashes must be escaped inside PDF strings. The expected "Compañ"
         // and "de Con" are prefixes, because the long names are cut to fit their boxes.
         d.oCliente.RaSo = std::string("Ñandú (Sur) \\ Compañía de Señales del Río S.A."_cp1252);
         d.oEnca.RaSo = std::string(
             "Cooperativa de Trabajo Agropecuaria y de Consumo (Limitada) de la Región Centro"_cp1252);
         d.aItems[0].Descrip = std::string("Azúcar (bolsa) 1/2 kg \\ pack"_cp1252);
         d.oCompro.NumRemi = "1234,1240,1250,1260,1270";
       },
       1,
       {"Ñandú (Sur) \\ Compañ", "Azúcar (bolsa) 1/2 kg \\ pack",
        "Remito:", "Cooperativa de Trabajo Agropecuaria y de Con", "1234,1240,1250,1260"},
       {},
       ""},
  };
  return cases;
}

// Makes gtest print a case by its name rather than its raw bytes, since the struct holds a
// std::function.
void PrintTo(const VoucherCase& c, std::ostream* out) { *out << c.name; }

class InvoiceDocumentTest : public ::testing::TestWithParam<VoucherCase> {
 protected:
  // Writes the voucher; the QR picture goes to a file beside the PDF, as a run does.
  std::string Write(TFEPdf& doc) {
    const std::string pdf = dir_.File("voucher.pdf");
    const std::string qr = dir_.File("voucher.jpg");
    // Both output paths exist, empty, before Generate receives them as its PDF and picture
    // destinations.
    morvento::testing::WriteBytes(pdf, "");
    morvento::testing::WriteBytes(qr, "");
    doc.Generate({pdf, qr});
    return pdf;
  }
  TFEPdf NewDocument() {
    // File names given to the document resolve inside the temporary folder, and every log line it
    // writes is kept in log_.
    return TFEPdf(
        t_.env, [this](std::string_view name) { return dir_.File(std::string(name)); },
        [this](std::string_view line) { log_.emplace_back(line); });
  }

  TempDir dir_;
  PdfTestEnvironment t_;
  std::vector<std::string> log_;
};

int PageCount(const std::string& pdf) {
  const CommandResult r = RunCommand({"/usr/bin/qpdf", "--show-npages", pdf});
  // Returns -1 when qpdf fails, so a broken file never matches an expected page count.
  return r.status == 0 ? std::stoi(r.output) : -1;
}

std::string AllText(const std::string& pdf) {
  // -layout keeps each printed line together, so a label and its value stay on the same line. "-"
  // sends the text to standard output.
  return RunCommand({"/usr/bin/pdftotext", "-q", "-layout", pdf, "-"}).output;
}

// The QR code of page 1 as a reader sees it on a 300 dpi rendering.
std::string DecodedQr(const std::string& pdf, const std::string& folder) {
  const std::string image = folder + "/page";
  // With -singlefile and -gray, pdftoppm writes exactly `image` + ".pgm", which is what zbarimg
  // then reads with every symbology except QR turned off.
  RunCommand({"/usr/bin/pdftoppm", "-q", "-r", "300", "-gray", "-f", "1", "-l", "1", "-singlefile",
              pdf, image});
  std::string text = RunCommand({"/usr/bin/zbarimg", "--raw", "-q", "-Sdisable", "-Sqrcode.enable",
                                 image + ".pgm"})
                         .output;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

int Occurrences(const std::string& haystack, const std::string& needle) {
  int count = 0;
  // The search resumes one character past each match, so overlapping matches are counted: "aa"
  // occurs twice in "aaa".
  for (std::size_t at = haystack.find(needle); at != std::string::npos;
       at = haystack.find(needle, at + 1)) {
    ++count;
  }
  return count;
}

TEST_P(InvoiceDocumentTest, WritesTheVoucherAsReadersSeeIt) {
  const VoucherCase& c = GetParam();
  TFEPdf doc = NewDocument();
  FillBase(doc, c.items);
  // The case's changes are applied after the base invoice, and only then is the document written.
  c.change(doc);
  const std::string pdf = Write(doc);
  ASSERT_TRUE(PassesQpdfCheck(pdf));
  EXPECT_EQ(PageCount(pdf), c.pages);
  const std::string text = AllText(pdf);
  for (const std::string& expected : c.texts) {
    EXPECT_NE(text.find(expected), std::string::npos) << "missing: " << expected << " in\n" << text;
  }
  for (const std::string& unexpected : c.absent) {
    EXPECT_EQ(text.find(unexpected), std::string::npos) << "unexpected: " << unexpected;
  }
  const std::string bytes = ReadBytes(pdf);
  // An unauthorised voucher must carry no QR text and embed no picture at all.
  if (doc.cCAE.empty()) {
    EXPECT_TRUE(doc.cQRCode.empty());
    EXPECT_EQ(Occurrences(bytes, "/Subtype /Image"), 0);
    return;
  }
  // Cases with an empty payload skip the comparison but still require exactly one picture below.
  if (!c.payload.empty()) {
    EXPECT_EQ(doc.QrPayloadText(), c.payload);
    EXPECT_EQ(doc.cQRCode, QrText(kDefaultVerificationAddress, c.payload));
  }
  // One picture object however many pages show it (the two fixed logos are absent here).
  EXPECT_EQ(Occurrences(bytes, "/Subtype /Image"), 1);
  // Only the cases marked `decode` pay for rendering and decoding, comparing the result with the
  // full QR text, address included.
  if (c.decode) EXPECT_EQ(DecodedQr(pdf, dir_.path()), doc.cQRCode);
}

// The case names become test names, so they use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Vouchers, InvoiceDocumentTest, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return info.param.name; });

// Pictures a person looks at: page 1 of a letter-A and a letter-B invoice, in the build folder.
TEST_F(InvoiceDocumentTest, KeepsRenderingsOfLettersAAndBForAPersonToLookAt) {
  for (const std::string letter : {"A", "B"}) {
    TFEPdf doc = NewDocument();
    FillBase(doc, 5);
    doc.oCompro.Tipo = letter;
    // Letter A uses code 001 and letter B uses 006, as the parametrised cases do.
    doc.oCompro.TipoCbte = letter == "A" ? "001" : "006";
    doc.oParams.LogoTipo = LogoKind::kTradeNameTexts;
    doc.oParams.FantaTex1 = "Distribuidora del Plata";
    doc.oParams.FantaTex2 = std::string("Mayorista de almacén"_cp1252);
    const std::string pdf = Write(doc);
    // The PNGs go to the build folder rather than dir_, so they stay after the test. The only
    // check on their content is a size above 10000 bytes.
    const std::string png = std::string(MORVENTO_BINARY_DIR) + "/invoice-letter-" + letter;
    ASSERT_EQ(RunCommand({"/usr/bin/pdftoppm", "-q", "-r", "100", "-png", "-f", "1", "-l", "1",
                          "-singlefile", pdf, png})
                  .status,
              0);
    EXPECT_GT(ReadBytes(png + ".png").size(), 10000u);
  }
}

TEST_F(InvoiceDocumentTest, MissingPicturesLeaveAValidDocumentAndALogLine) {
  TFEPdf doc = NewDocument();
  FillBase(doc, 1);
  doc.oParams.LogoTipo = LogoKind::kSmallLogo;
  doc.oParams.LogoFile = "logos\\no-such-logo.jpg";
  const std::string pdf = Write(doc);
  EXPECT_TRUE(PassesQpdfCheck(pdf));
  bool logged = false;
  // Passes if any log line mentions the missing file's name. The document must still pass qpdf.
  for (const std::string& line : t_.log) logged |= line.find("no-such-logo") != std::string::npos;
  EXPECT_TRUE(logged);
}

TEST(InvoiceTexts, NumbersAlignOnTheirRightEdge) {
  // These pin how far an amount is moved left of its right edge: 13.5 points for 1234.5, none for
  // 5, 4.5 for -12.25, and 18 for 100 when the third argument is 4.
  EXPECT_DOUBLE_EQ(FECorrectNumber(1234.5, 559), 545.5);
  EXPECT_DOUBLE_EQ(FECorrectNumber(5, 559), 559);
  EXPECT_DOUBLE_EQ(FECorrectNumber(-12.25, 430), 425.5);
  EXPECT_DOUBLE_EQ(FECorrectNumber(100, 485, 4), 467);
}

TEST(InvoiceTexts, VoucherCodesAndTitles) {
  // The same kind gives different codes by letter. For example, "L" gives 39 with A but 11 with C,
  // and any kind with E gives "00".
  const std::vector<std::tuple<std::string, std::string, std::string>> codes = {
      {"FA", "A", "01"}, {"ND", "A", "02"}, {"NC", "A", "03"}, {"L", "A", "39"},
      {"FA", "B", "06"}, {"NC", "B", "08"}, {"FA", "M", "51"}, {"ND", "M", "52"},
      {"FA", "C", "11"}, {"NC", "C", "13"}, {"L", "C", "11"},  {"FA", "E", "00"}};
  for (const auto& [kind, letter, code] : codes) {
    EXPECT_EQ(FEDaCodigo(kind, letter), code) << kind << " " << letter;
  }
  // Only the 2xx codes shown get a title here. A plain code such as "001", or an empty code, gives
  // an empty string.
  EXPECT_EQ(GetComproFromTipo("206"), "FACTURA DE CRÉDITO ELECTRÓNICA"_cp1252);
  EXPECT_EQ(GetComproFromTipo("212"), "NOTA DE DÉBITO ELECTRÓNICA"_cp1252);
  EXPECT_EQ(GetComproFromTipo("208"), "NOTA DE CRÉDITO ELECTRÓNICA"_cp1252);
  EXPECT_EQ(GetComproFromTipo("001"), "");
  EXPECT_EQ(GetComproFromTipo(""), "");
  EXPECT_EQ(FEDaCompro("NC"), "NOTA DE CRÉDITO"_cp1252);
  // Unknown keys come back as blank fields of a fixed width: 10 spaces for a kind, 20 for a VAT
  // condition.
  EXPECT_EQ(FEDaCompro("XX"), std::string(10, ' '));
  EXPECT_EQ(FEDaIva("X"), std::string(20, ' '));
}

// Whatever the tables hold, the payload stays valid JSON with digits where numbers go.
TEST(QrPayload, KeepsOnlyDigitsWhereNumbersGo) {
  // The expected output shows the cleanup. The issuer CUIT keeps its 11 digits. The number drops
  // its quote and splits into ptoVta 3 and nroCmp 9. -10.005 becomes 10.01. The quote in the
  // currency is escaped. A receiver with no digits gets 99/0, and only the digits of the
  // authorisation are kept.
  QrVoucher v;
  v.date = xbase::Date::FromCivil(2026, 1, 5);
  v.issuer_cuit = " 30-7123 4567-1x";
  v.number = "0003000000\"9";
  v.voucher_code = "";
  v.total = -10.005;
  v.currency_code = "D\"L";
  v.customer_cuit = "sin cuit";
  v.customer_dni = "";
  v.authorisation = "CAE 7123-456";
  EXPECT_EQ(QrPayload(v),
            "{\"ver\":1,\"fecha\":\"2026-01-05\",\"cuit\":30712345671,\"ptoVta\":3,\"tipoCmp\":0,"
            "\"nroCmp\":9,\"importe\":10.01,\"moneda\":\"D\\\"L\",\"ctz\":1.00,\"tipoDocRec\":99,"
            "\"nroDocRec\":0,\"tipoCodAut\":\"E\",\"codAut\":7123456}");
}

TEST(QrPicture, DecodesToItsTextAndMakesWholeJpegBlocks) {
  TempDir dir;
  const std::string text = QrText(kDefaultVerificationAddress, "payload");
  const std::string jpeg = QrJpeg(text);
  ASSERT_FALSE(jpeg.empty());
  morvento::testing::WriteBytes(dir.File("qr.jpg"), jpeg);
  std::string decoded = RunCommand({"/usr/bin/zbarimg", "--raw", "-q", "-Sdisable",
                                    "-Sqrcode.enable", dir.File("qr.jpg")})
                            .output;
  while (!decoded.empty() && decoded.back() == '\n') decoded.pop_back();
  EXPECT_EQ(decoded, text);
  // Baseline JPEG: the frame header gives height and width; both a multiple of 8.
  const std::size_t sof = jpeg.find("\xFF\xC0");
  ASSERT_NE(sof, std::string::npos);
  const int height =
      (static_cast<unsigned char>(jpeg[sof + 5]) << 8) | static_cast<unsigned char>(jpeg[sof + 6]);
  const int width =
      (static_cast<unsigned char>(jpeg[sof + 7]) << 8) | static_cast<unsigned char>(jpeg[sof + 8]);
  EXPECT_EQ(width, height);
  // The side must be a whole number of modules of kQrPixelsPerModule pixels each.
  EXPECT_EQ(width % kQrPixelsPerModule, 0);
  EXPECT_EQ(static_cast<unsigned char>(jpeg[sof + 9]), 1);  // one component: greyscale
}

}  // namespace
}  // namespace morvento::documents::invoice
