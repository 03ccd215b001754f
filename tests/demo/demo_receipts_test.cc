// The demo receipts made for the receipt document: what each must hold to show its case.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "common/temp_dir.h"
#include "demo_data.h"
#include "demo_receipts.h"
#include "documents/pdf/image_bytes.h"
#include "documents/pdf/image_info.h"
#include "platform/file_system.h"
#include "xbase/core/text.h"

namespace morvento::demo {
namespace {

// Returns the text of the first value named `field` that holds characters, and an empty string if
// the row has no such value, so a missing field fails any comparison with a non-empty code.
std::string Text(const Row& row, std::string_view field) {
  for (const auto& [name, value] : row.values) {
    if (name == field && value.is_character()) return value.text();
  }
  return {};
}

class DemoReceiptsTest : public ::testing::Test {
 protected:
  // The demo rows are generated once for the whole suite and shared by every test, because row
  // generation is done only once.
  static void SetUpTestSuite() { rows_ = new DemoRows(GenerateDemoRows("/demo/datos")); }
  static void TearDownTestSuite() {
    delete rows_;
    rows_ = nullptr;
  }
  // Scans every row of the table. The pointers it returns point into `rows_`, so they stay valid
  // only until TearDownTestSuite deletes it.
  static std::vector<const Row*> Of(std::string_view table, std::string_view field,
                                    std::string_view code) {
    std::vector<const Row*> found;
    for (const Row& row : rows_->Of(table)) {
      if (Text(row, field) == code) found.push_back(&row);
    }
    return found;
  }
  static inline DemoRows* rows_ = nullptr;
};

// The every-kind receipt needs at least 18 value rows, covering all 13 kinds listed below.
TEST_F(DemoReceiptsTest, EveryKindReceiptHasTwoPagesOfValuesOfEveryKind) {
  const auto values = Of("Cobranza\\Recibo", "RCOD", kEveryKindReceipt);
  EXPECT_GE(values.size(), 18u);
  std::set<std::string> kinds;
  for (const Row* v : values) kinds.insert(Text(*v, "RTIPO"));
  for (const char* kind : {"P", "D", "C", "I", "B", "G", "O", "S", "Z", "T", "V", "L", "A"}) {
    EXPECT_TRUE(kinds.count(kind)) << kind;
  }
  // The receipt must be applied to at least three invoice rows.
  EXPECT_GE(Of("Cobranza\\ReciDeta", "RCODREC", kEveryKindReceipt).size(), 3u);
  const auto receipt = Of("Ventas\\Facturas", "FCOD", kEveryKindReceipt);
  ASSERT_EQ(receipt.size(), 1u);
  const auto customer = Of("Ventas\\Clientes", "CCOD", Text(*receipt[0], "FCLI"));
  ASSERT_EQ(customer.size(), 1u);
  // AllTrim strips the padding first, so the 46-character minimum counts only the visible
  // characters of the customer's name.
  EXPECT_GE(xbase::AllTrim(Text(*customer[0], "CRASO")).size(), 46u);
}

TEST_F(DemoReceiptsTest, ReceiptsApplyToInvoicesThatExist) {
  // Every application row of each of the three receipts must point to exactly one existing "FA"
  // invoice.
  for (std::string_view code : {kEveryKindReceipt, kOtherBranchReceipt, kManyImputationsReceipt}) {
    const auto applied = Of("Cobranza\\ReciDeta", "RCODREC", code);
    EXPECT_FALSE(applied.empty()) << code;
    for (const Row* a : applied) {
      const auto invoice = Of("Ventas\\Facturas", "FCOD", Text(*a, "RCODFAC"));
      ASSERT_EQ(invoice.size(), 1u) << code;
      EXPECT_EQ(Text(*invoice[0], "FCOMPRO"), "FA");
    }
  }
  // The many-imputations receipt needs at least 18 application rows.
  EXPECT_GT(Of("Cobranza\\ReciDeta", "RCODREC", kManyImputationsReceipt).size(), 17u);
  EXPECT_TRUE(std::string(kOtherBranchReceipt).starts_with("01"));
}

TEST(DemoSignatureTest, SignatureIsAJpegOfTheAspectItIsPrintedAt) {
  testing::TempDir dir;
  WriteSignaturePicture(dir.File("DocuSign.JPG"));
  platform::PosixFileSystem fs;
  auto file = fs.Open(dir.File("DocuSign.JPG"), platform::OpenMode::kReadOnly);
  documents::pdf::FileImageBytes bytes(*file);
  const documents::pdf::ImageInfo info = documents::pdf::ReadImageInfo("DocuSign.JPG", bytes);
  // Cross-multiplying checks that width:height is 182:72 in exact integers. For example, a 364 x
  // 144 picture passes.
  EXPECT_EQ(info.width * 72, info.height * 182);  // 182.4 x 72 points, near enough
}

}  // namespace
}  // namespace morvento::demo
