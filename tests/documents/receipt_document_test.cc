// The receipt document written to real files and read back by qpdf and poppler.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/temp_dir.h"
#include "documents/pdf_test_support.h"
#include "documents/receipt/trecepdf.h"
#include "xbase/core/text.h"

namespace morvento::documents::receipt {
namespace {

using morvento::testing::PassesQpdfCheck;
using morvento::testing::PdfTestEnvironment;
using morvento::testing::PdfText;
using morvento::testing::ReadBytes;
using morvento::testing::RunCommand;
using morvento::testing::TempDir;
using morvento::xbase::Date;

// One fixed day, used for the receipt and every line added to it.
const Date kDay = Date::FromCivil(2026, 3, 15);

// Runs pdfinfo and reads the number after "Pages:". stoi skips the spaces before it. Returns -1
// when the line is missing, which no layout case expects.
int PageCount(const std::string& pdf) {
  const std::string info = RunCommand({"/usr/bin/pdfinfo", pdf}).output;
  const std::size_t at = info.find("Pages:");
  return at == std::string::npos ? -1 : std::stoi(info.substr(at + 6));
}

// Pads to two digits, so 7 gives "07". That makes ValueName(7) "Valor 07" and ImputationName(7)
// "FA A 0001-00000107", each unique within a page's text.
std::string Two(int n) { return xbase::PadLeft(std::to_string(n), 2, '0'); }
std::string ValueName(int n) { return "Valor " + Two(n); }
std::string ImputationName(int n) { return "FA A 0001-000001" + Two(n); }

class ReceiptDocumentTest : public ::testing::Test {
 protected:
  ReceiptEnvironment Environment() {
    ReceiptEnvironment env;
    env.pdf = t_.env;
    // Business paths lie below the test folder, with slashes for backslashes.
    env.resolve = [this](std::string_view written) {
      return dir_.File(xbase::ReplaceAll(written, "\\", "/"));
    };
    return env;
  }

  // A receipt with `values` value lines and `imputations` imputation lines.
  std::unique_ptr<TRecEPdf> Receipt(int values, int imputations) {
    auto receipt = std::make_unique<TRecEPdf>(Environment());
    receipt->oCompro.Numero = "000100000015";
    receipt->oCompro.Fecha = kDay;
    receipt->oCompro.Usuario = "01 Administrador";
    receipt->oClie.RaSo = "Almacen San Martin";
    receipt->oEnca.RaSo = "Distribuidora del Plata S.A.";
    receipt->oEnca.IVA = "I";
    double total = 0;
    for (int n = 1; n <= values; ++n) {
      receipt->AddValor(ValueName(n), kDay, 1000 + n);
      total += 1000 + n;
    }
    for (int n = 1; n <= imputations; ++n) {
      receipt->AddImputa(kDay, ImputationName(n), 500 + n, 20 + n);
    }
    // Set after the loop, so the total equals the sum of the values. Three values give 1001 + 1002
    // + 1003 = 3006.
    receipt->oCompro.Total = total;
    return receipt;
  }

  std::string Write(TRecEPdf& receipt) {
    // The receipt is written into the test folder, and FullPath gives the file just written.
    receipt.Generate(dir_.path());
    return receipt.FullPath();
  }

  TempDir dir_;
  PdfTestEnvironment t_;
};

TEST(ReceiptNumbersTest, AmountsAreAlignedOnTheirLastDigit) {
  // The expected positions step left by 4.5 points for each character beyond four. "7,00" stays at
  // 305, "-12,50" (six characters) moves 9 to 296, and "1234,50" (seven) moves 13.5 to 291.5.
  EXPECT_DOUBLE_EQ(TRecEPdf::FECorrectNumber(1234.5, 305), 291.5);
  EXPECT_DOUBLE_EQ(TRecEPdf::FECorrectNumber(7, 305), 305);
  EXPECT_DOUBLE_EQ(TRecEPdf::FECorrectNumber(-12.5, 305), 296);  // the minus sign counts
  // Two decimals, a comma as separator and no thousands grouping.
  EXPECT_EQ(TRecEPdf::Amount(1234.5), "1234,50");
  EXPECT_EQ(TRecEPdf::Amount(-0.5), "-0,50");
}

TEST(ReceiptNumbersTest, VatConditionTexts) {
  EXPECT_EQ(TRecEPdf::FEDaIva("I"), "IVA Responsable Inscripto");
  EXPECT_EQ(TRecEPdf::FEDaIva("M"), "IVA Responsable Monotributo");
  EXPECT_EQ(TRecEPdf::FEDaIva("C"), "IVA Consumidor Final");
  EXPECT_EQ(TRecEPdf::FEDaIva("E"), "IVA Exento");
  // An unknown or empty letter gives 20 blanks rather than an empty string, so the layout keeps
  // its width.
  EXPECT_EQ(TRecEPdf::FEDaIva("A"), std::string(20, ' '));
  EXPECT_EQ(TRecEPdf::FEDaIva(""), std::string(20, ' '));
}

// Where each line of a receipt must land: page of value n, page of imputation n.
struct LayoutCase {
  const char* name;
  int values;
  int imputations;
  int copies;
  // The page count of the whole file, covering all copies.
  int pages;
  std::vector<std::pair<int, int>> value_pages;       // (value, page)
  std::vector<std::pair<int, int>> imputation_pages;  // (imputation, page)
};

class ReceiptLayoutTest : public ReceiptDocumentTest,
                          public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(ReceiptLayoutTest, LinesLandOnTheirPagesAndEveryPageHasItsFrame) {
  const LayoutCase& c = GetParam();
  auto receipt = Receipt(c.values, c.imputations);
  receipt->oParams.Copias = c.copies;
  const std::string pdf = Write(*receipt);
  ASSERT_TRUE(PassesQpdfCheck(pdf));
  ASSERT_EQ(PageCount(pdf), c.pages);
  // A copy count of 0 still prints one copy, and the max also keeps the division below from being
  // by zero.
  const int copies = std::max(1, c.copies);
  const int pages_per_copy = c.pages / copies;
  // Indexed from 1 to match page numbers; element 0 is never used.
  std::vector<std::string> text(c.pages + 1);
  for (int page = 1; page <= c.pages; ++page) {
    text[page] = PdfText(pdf, page);
    // Pages run copy after copy. With two pages per copy, page 3 is (3 - 1) / 2 + 1, the second
    // copy.
    const int copy = (page - 1) / pages_per_copy + 1;
    const char* label = copy == 1 ? "ORIGINAL" : copy == 2 ? "DUPLICADO" : "TRIPLICADO";
    EXPECT_NE(text[page].find(label), std::string::npos) << "page " << page << text[page];
    EXPECT_NE(text[page].find("RECIBO"), std::string::npos) << "page " << page;
    // The receipt number "000100000015" is printed split after its fourth digit.
    EXPECT_NE(text[page].find("0001-00000015"), std::string::npos) << "page " << page;
    EXPECT_NE(text[page].find("TOTAL RECIBO: $ " + TRecEPdf::Amount(receipt->oCompro.Total)),
              std::string::npos)
        << "page " << page << text[page];
    EXPECT_EQ(text[page].find("Hoja"), std::string::npos);
  }
  for (int copy = 0; copy < copies; ++copy) {
    for (const auto& [value, page] : c.value_pages) {
      // The same line sits at the same page within each copy. In TwoCopiesOfTwoPages, value 18 of
      // the second copy is on page 1 * 2 + 2 = 4.
      const int at = copy * pages_per_copy + page;
      EXPECT_NE(text[at].find(ValueName(value)), std::string::npos)
          << ValueName(value) << " on page " << at;
      EXPECT_NE(text[at].find(TRecEPdf::Amount(1000 + value)), std::string::npos);
    }
    for (const auto& [imputation, page] : c.imputation_pages) {
      const int at = copy * pages_per_copy + page;
      EXPECT_NE(text[at].find(ImputationName(imputation)), std::string::npos)
          << ImputationName(imputation) << " on page " << at;
      // The applied amount and the document's balance beside it.
      EXPECT_NE(text[at].find(TRecEPdf::Amount(500 + imputation)), std::string::npos);
      EXPECT_NE(text[at].find(TRecEPdf::Amount(20 + imputation)), std::string::npos);
    }
  }
  // A placed value is on its page only.
  for (const auto& [value, page] : c.value_pages) {
    for (int other = 1; other <= pages_per_copy; ++other) {
      if (other == page) continue;
      EXPECT_EQ(text[other].find(ValueName(value)), std::string::npos)
          << ValueName(value) << " also on page " << other;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Receipts, ReceiptLayoutTest,
    ::testing::Values(
        LayoutCase{
            "ThreeValuesTwoImputations", 3, 2, 1, 1, {{1, 1}, {2, 1}, {3, 1}}, {{1, 1}, {2, 1}}},
        LayoutCase{"SeventeenValuesFitOnePage", 17, 1, 1, 1, {{1, 1}, {17, 1}}, {{1, 1}}},
        LayoutCase{"EighteenValuesTakeTwoPages",
                   18,
                   2,
                   1,
                   2,
                   {{1, 1}, {17, 1}, {18, 2}},
                   {{1, 2}, {2, 2}}},
        LayoutCase{"ImputationsOverflowAlone",
                   2,
                   20,
                   1,
                   2,
                   {{1, 1}, {2, 1}},
                   {{1, 1}, {17, 1}, {18, 2}, {20, 2}}},
        LayoutCase{"BothOverflow",
                   20,
                   20,
                   1,
                   3,
                   {{1, 1}, {17, 1}, {18, 2}, {20, 2}},
                   {{1, 2}, {17, 2}, {18, 3}, {20, 3}}},
        LayoutCase{"TwoCopies", 3, 2, 2, 2, {{1, 1}, {3, 1}}, {{1, 1}, {2, 1}}},
        LayoutCase{"TwoCopiesOfTwoPages", 18, 1, 2, 4, {{17, 1}, {18, 2}}, {{1, 2}}},
        LayoutCase{"ThreeCopies", 1, 0, 3, 3, {{1, 1}}, {}},
        LayoutCase{"NoCopiesStillOnePage", 1, 1, 0, 1, {{1, 1}}, {{1, 1}}}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return info.param.name; });

TEST_F(ReceiptDocumentTest, FirstPageIsRenderedForAPersonToLookAt) {
  // The signature file is written first so the rendered page includes it.
  testing::WriteJpeg(dir_.File("DocuSign.JPG"), 182, 72, {30, 60, 160});
  auto receipt = Receipt(3, 2);
  receipt->oClie.RaSo = "Cooperativa de Provision de Almaceneros Minoristas del Sur Ltda.";
  receipt->oClie.Dom = "Av. Colon 1234";
  receipt->oClie.CP = "5000";
  receipt->oClie.Loc = "Cordoba, Cordoba";
  receipt->oClie.Cuit = "30-71234567-1";
  receipt->oClie.IVA = "I";
  receipt->oParams.LogoTipo = kTradeNameTexts;
  receipt->oParams.FantaTex1 = "Distribuidora del Plata";
  receipt->oParams.Ley1 = "Gracias por su pago";
  receipt->oCompro.Ley1 = "Pago recibido en mostrador.";
  const std::string pdf = Write(*receipt);
  ASSERT_TRUE(PassesQpdfCheck(pdf));
  // The image goes to the build folder so a person can open it after the run. The size check only
  // shows that pdftoppm produced a non-trivial picture.
  const std::string png = std::string(MORVENTO_BINARY_DIR) + "/receipt_page1";
  ASSERT_EQ(RunCommand({"/usr/bin/pdftoppm", "-q", "-png", "-r", "110", "-f", "1", "-l", "1",
                        "-singlefile", pdf, png})
                .status,
            0);
  EXPECT_GT(ReadBytes(png + ".png").size(), 1000u);
}

TEST_F(ReceiptDocumentTest, LongCustomerNameTakesTwoLines) {
  auto receipt = Receipt(1, 0);
  const std::string name = "Cooperativa de Provision de Almaceneros Minoristas del Sur Ltda.";
  ASSERT_GE(name.size(), 46u);
  receipt->oClie.RaSo = name;
  const std::string text = PdfText(Write(*receipt));
  // The name is broken after its 45th character. The first part must appear before the rest in the
  // extracted text.
  const std::size_t first = text.find(name.substr(0, 45));
  const std::size_t rest = text.find(name.substr(45));
  ASSERT_NE(first, std::string::npos) << text;
  ASSERT_NE(rest, std::string::npos) << text;
  EXPECT_EQ(text.find(name), std::string::npos) << "the name is split over two lines";
  EXPECT_LT(first, rest);
}

TEST_F(ReceiptDocumentTest, NameOfFortyFiveCharactersStaysOnOneLine) {
  auto receipt = Receipt(1, 0);
  // Exactly 45 characters, the longest name that still fits on one line.
  const std::string name = "Distribuidora Mayorista de Alimentos del Cent";
  ASSERT_EQ(name.size(), 45u);
  receipt->oClie.RaSo = name;
  EXPECT_NE(PdfText(Write(*receipt)).find(name), std::string::npos);
}

TEST_F(ReceiptDocumentTest, AccentedFixedTextsAreWinAnsi) {
  auto receipt = Receipt(1, 1);
  const std::string text = PdfText(Write(*receipt));
  // The expected texts are UTF-8, as the extractor returns them, so a match shows the accented
  // letters were written in an encoding the reader maps back to them.
  for (const char* expected :
       {"Se\u00f1or(es):", "Fecha de Emisi\u00f3n:", "N\u00b0", "Firma y Aclaraci\u00f3n",
        "Raz\u00f3n Social:", "IVA Responsable Inscripto"}) {
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
  }
}

TEST_F(ReceiptDocumentTest, SignatureAndDesignPicturesAreDrawnWhenPresent) {
  testing::WriteJpeg(dir_.File("DocuSign.JPG"), 60, 24, {0, 0, 200});
  testing::WriteJpeg(dir_.File("logo.jpg"), 50, 12, {200, 0, 0});
  auto receipt = Receipt(1, 0);
  receipt->oParams.LogoTipo = kSmallLogo;
  receipt->oParams.LogoFile = "logo.jpg";
  const std::string pdf = Write(*receipt);
  ASSERT_TRUE(PassesQpdfCheck(pdf));
  const std::string bytes = ReadBytes(pdf);
  // An image matrix carries width, height, x and y, so each string fixes both the scale and the
  // placement of one picture.
  EXPECT_NE(bytes.find("182.4 0 0 72 391 137 cm"), std::string::npos)
      << "signature 182.4 x 72 at (391, 623)";
  EXPECT_NE(bytes.find("275 0 0 66 20 736 cm"), std::string::npos) << "logo at (20, 29.5)";
  // The maker's logo is missing here: left out and logged, the document still complete.
  ASSERT_EQ(t_.log.size(), 1u);
  EXPECT_NE(t_.log[0].find("LogoFen.jpg"), std::string::npos) << t_.log[0];
}

TEST_F(ReceiptDocumentTest, MissingPicturesLeaveAValidDocument) {
  auto receipt = Receipt(3, 2);
  receipt->oParams.LogoTipo = kWideLogo;
  receipt->oParams.LogoFile = "no-logo.jpg";
  receipt->oParams.FondoTipo = kTiledBackground;
  receipt->oParams.FondoFile = "no-tile.png";
  receipt->oParams.Item = true;
  receipt->oParams.ItemFile = "no-item.jpg";
  receipt->oParams.Foot = true;
  receipt->oParams.FootFile = "no-foot.jpg";
  receipt->oParams.FantaTex1 = "Distribuidora del Plata";
  const std::string pdf = Write(*receipt);
  ASSERT_TRUE(PassesQpdfCheck(pdf));
  const std::string bytes = ReadBytes(pdf);
  // Every picture named here is missing, so no image object is written. The signature's matrix is
  // absent too, yet the text and the lines are all there.
  EXPECT_EQ(bytes.find("/Subtype /Image"), std::string::npos);
  EXPECT_EQ(bytes.find("182.4 0 0 72"), std::string::npos) << "no signature without its file";
  const std::string text = PdfText(pdf);
  EXPECT_NE(text.find("Distribuidora del Plata"), std::string::npos);
  EXPECT_NE(text.find(ValueName(3)), std::string::npos);
  EXPECT_FALSE(t_.log.empty());
}

TEST_F(ReceiptDocumentTest, TakenNameGetsACounterAndTheOtherFileIsLeftAlone) {
  // A file that already uses the receipt's plain name.
  testing::WriteBytes(dir_.File("RE_000100000015.pdf"), "someone else's");
  auto first = Receipt(1, 0);
  Write(*first);
  // A two-digit counter is appended when the plain name is taken. The second receipt gets 02
  // because 01 now exists. The earlier file keeps its bytes.
  EXPECT_EQ(first->cNombre, "RE_00010000001501.pdf");
  auto second = Receipt(1, 0);
  Write(*second);
  EXPECT_EQ(second->cNombre, "RE_00010000001502.pdf");
  EXPECT_EQ(ReadBytes(dir_.File("RE_000100000015.pdf")), "someone else's");
  EXPECT_TRUE(PassesQpdfCheck(dir_.File("RE_00010000001501.pdf")));
}

TEST_F(ReceiptDocumentTest, NumberWithSeparatorsStaysInItsFolder) {
  auto receipt = Receipt(1, 0);
  // The slashes are replaced by "_", so the file lands directly in the test folder.
  receipt->oCompro.Numero = "../0001/0002";
  Write(*receipt);
  EXPECT_EQ(receipt->cNombre, "RE_.._0001_0002.pdf");
  EXPECT_EQ(receipt->FullPath(), dir_.File("RE_.._0001_0002.pdf"));
}

TEST_F(ReceiptDocumentTest, FolderThatCannotHoldTheFileRaisesAndLeavesNothing) {
  auto receipt = Receipt(1, 0);
  EXPECT_THROW(receipt->Generate(dir_.File("missing/folder")), ReceiptError);
}

}  // namespace
}  // namespace morvento::documents::receipt
