// generaPDF for receipts, run end to end on the demo installation: the answer parsed as JSON,
// its PDF decoded and read back by qpdf and poppler, and nothing left behind.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "demo_receipts.h"
#include "request/demo_installation_helper.h"
#include "sql/base64.h"
#include "xbase/core/number_format.h"
#include "xbase/core/text.h"

namespace morvento::testing {
namespace {

using xbase::Value;

// Result of a shell command: the exit code, or -1 when the pipe could not be opened or the command
// did not exit normally, plus its stdout and stderr together.
struct Command {
  int status = -1;
  std::string output;
};

// Reads the pipe to end of file before pclose, so the output is complete when the status is taken;
// stderr is redirected into the same pipe.
Command Shell(const std::string& command) {
  Command result;
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, n);
  const int status = ::pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// Finds a string member by searching literally for "name": " and reading up to the next quote. It
// does not undo escapes, and it gives empty when the member is absent.
std::string Member(const std::string& answer, const std::string& name) {
  const std::string key = "\"" + name + "\": \"";
  const std::size_t at = answer.find(key);
  if (at == std::string::npos) return {};
  const std::size_t from = at + key.size();
  return answer.substr(from, answer.find('"', from) - from);
}

// Formats an amount with two decimals using the comma helper, so 5000 is looked for as "5000,00"
// in the page text. Pages are searched for the substring, so field padding does not matter.
std::string Amount(double value) { return xbase::FormatNumberComma(value, 20, 2); }

// The receipt's PDF as the answer carries it, with its pages' text (UTF-8, from pdftotext).
struct ReceiptAnswer {
  std::string answer;
  std::string document;
  std::string pdf_path;
  std::vector<std::string> pages;  // pages[0] is page 1
};

// One DemoInstallation serves the whole suite and gets fonts.dat copied in before the first test.
// Every test is skipped when the SQL server is not ready.
class GeneraPdfReceiptTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    site_ = new DemoInstallation();
    std::filesystem::copy_file(std::string(MORVENTO_BINARY_DIR) + "/fonts.dat",
                               site_->File("fonts.dat"));
  }
  static void TearDownTestSuite() {
    delete site_;
    site_ = nullptr;
  }
  void SetUp() override {
    if (!site_->sql_ready()) GTEST_SKIP() << "no test server (MORVENTO_MYSQL_*)";
  }

  // Reads every record of a demo DBF and keeps, in record order, those whose field text equals
  // code exactly.
  static std::vector<std::map<std::string, Value>> Rows(const std::string& table,
                                                        const std::string& field,
                                                        std::string_view code) {
    std::vector<std::map<std::string, Value>> found;
    for (auto& row : ReadRecords(site_->DataFile(table))) {
      if (row.at(field).text() == code) found.push_back(std::move(row));
    }
    return found;
  }

  // A static counter gives each call new request and response names. Every answer line must be
  // JSON and the answer must end with "}\r\n". The hashPdf member is base64-decoded to a file,
  // pdfinfo gives the page count (0 when there is no "Pages:" line), and pdftotext extracts each
  // page with its layout kept. Afterwards GTemp must be empty and no RE_ file may stay in the
  // folder.
  ReceiptAnswer Ask(std::string_view code) {
    static int request = 0;
    const std::string name = "pos_recibo" + std::to_string(++request) + ".json";
    const std::string answer_name = xbase::ReplaceAll(name, "pos", "res");
    // The receipt code travels base64-encoded in "codigo", and the run must exit with 0.
    EXPECT_EQ(
        site_->Run(name, "{\"action\": \"function\", \"name\": \"generaPDF\", \"codigo\": \"" +
                             sql::HbBase64(code) + "\"}"),
        0);
    ReceiptAnswer r;
    r.answer = site_->Read(answer_name).value_or("");
    EXPECT_TRUE(EveryLineIsJson(site_->File(answer_name))) << r.answer.substr(0, 300);
    EXPECT_TRUE(r.answer.ends_with("}\r\n")) << r.answer.substr(0, 300);
    r.document = Member(r.answer, "Documento");
    r.pdf_path = site_->File("decoded-" + std::string(code) + ".pdf");
    std::ofstream(r.pdf_path, std::ios::binary) << sql::HbBase64Decode(Member(r.answer, "hashPdf"));
    const std::string info = Shell("pdfinfo '" + r.pdf_path + "'").output;
    const std::size_t at = info.find("Pages:");
    // The count starts right after the 6 characters of "Pages:"; stoi skips the blanks before the
    // digits.
    const int pages = at == std::string::npos ? 0 : std::stoi(info.substr(at + 6));
    for (int p = 1; p <= pages; ++p) {
      r.pages.push_back(Shell("pdftotext -q -layout -f " + std::to_string(p) + " -l " +
                              std::to_string(p) + " '" + r.pdf_path + "' -")
                            .output);
    }
    // Nothing of the run stays: no work file in GTemp, no document in the working folder.
    EXPECT_TRUE(site_->TempFiles().empty());
    for (const auto& entry : std::filesystem::directory_iterator(site_->folder())) {
      const std::string file = entry.path().filename().string();
      EXPECT_FALSE(file.starts_with("RE_")) << file << " left behind";
    }
    return r;
  }

  // Pages are numbered from 1. ASSERT_LE returns from this helper only, so a page past the end
  // records a failure instead of indexing out of range, and the test goes on.
  static void ExpectOnPage(const ReceiptAnswer& r, std::size_t page, const std::string& text) {
    ASSERT_LE(page, r.pages.size());
    EXPECT_NE(r.pages[page - 1].find(text), std::string::npos)
        << "\"" << text << "\" not on page " << page << ":\n"
        << r.pages[page - 1];
  }

  static inline DemoInstallation* site_ = nullptr;
};

::testing::AssertionResult QpdfChecks(const std::string& pdf) {
  // Passes only when qpdf exits with 0 and reports no syntax or stream encoding errors. Otherwise
  // qpdf's output becomes the failure message.
  const Command r = Shell("qpdf --check '" + pdf + "'");
  if (r.status == 0 && r.output.find("No syntax or stream encoding errors") != std::string::npos) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << r.output;
}

TEST_F(GeneraPdfReceiptTest, ReceiptOfEveryKindOfValueTakesTwoPages) {
  const ReceiptAnswer r = Ask(demo::kEveryKindReceipt);
  const auto receipt = Rows("Ventas/FACTURAS.DBF", "FCOD", demo::kEveryKindReceipt);
  ASSERT_EQ(receipt.size(), 1u);
  const std::string number = receipt[0].at("FNUM").text();
  EXPECT_EQ(r.document, "RE_" + number + ".pdf");
  ASSERT_TRUE(QpdfChecks(r.pdf_path));
  ASSERT_EQ(r.pages.size(), 2u);
  const std::string total = "TOTAL RECIBO: $ " + Amount(receipt[0].at("FTOTAL").number());
  for (std::size_t page = 1; page <= 2; ++page) {
    ExpectOnPage(r, page, "ORIGINAL");
    // The receipt number is expected with a dash after its first four characters.
    ExpectOnPage(r, page, number.substr(0, 4) + "-" + number.substr(4));
    ExpectOnPage(r, page, total);
    ExpectOnPage(r, page, "Casa central");      // the design of branch 00
    ExpectOnPage(r, page, "01/04/2009");        // its start of activities
    ExpectOnPage(r, page, "01 Administrador");  // the user and his name
    ExpectOnPage(r, page, "Pago a cuenta de las facturas indicadas.");
    // The customer's name of 50 characters on two lines: 45, then the rest.
    ExpectOnPage(r, page, "Cooperativa de Provisi\u00f3n de Almaceneros Minor");
    ExpectOnPage(r, page, "istas");
    // The full name must not appear joined on one line, which shows it was split.
    EXPECT_EQ(r.pages[page - 1].find("Almaceneros Minoristas"), std::string::npos);
  }
  // Values 1 to 17 on page 1, one of every kind; 18 to 20 on page 2.
  for (const char* description :
       {"Efectivo Pesos", "D\u00f3lar Estadounidense", "Cheque", "Retencion de IVA",
        "Retencion IIBB", "Retencion de Ganan.", "Otras Retenciones", "Retencion SUSS",
        "Otros Conceptos", "Tarjeta de Credito", "DEVOLUCION EFECTIVO", "DEV. D\u00f3lar",
        "Banco Andino", "Banco Cooperativo del L"}) {
    ExpectOnPage(r, 1, description);
  }
  const auto values = Rows("Cobranza/RECIBO.DBF", "RCOD", demo::kEveryKindReceipt);
  ASSERT_EQ(values.size(), 20u);
  for (std::size_t v = 0; v < values.size(); ++v) {
    // Values are taken in record order: index 16 is the 17th value and the last one on page 1, and
    // index 17 onward goes to page 2.
    ExpectOnPage(r, v < 17 ? 1 : 2, Amount(values[v].at("RTOTAL").number()));
  }
  // The imputations beside the last values, each with the applied document's balance.
  const auto applied = Rows("Cobranza/RECIDETA.DBF", "RCODREC", demo::kEveryKindReceipt);
  ASSERT_EQ(applied.size(), 6u);
  for (const auto& a : applied) {
    const auto invoice = Rows("Ventas/FACTURAS.DBF", "FCOD", a.at("RCODFAC").text());
    ASSERT_EQ(invoice.size(), 1u);
    ExpectOnPage(r, 2, "FA " + invoice[0].at("FTIPO").text() + " " + invoice[0].at("FNUM").text());
    ExpectOnPage(r, 2, Amount(invoice[0].at("FSALDO").number()));
  }
  // Imputations print as "FA", the type and the number, so a type A imputation whose number starts
  // with 0 would show "FA A 0" on page 1.
  EXPECT_EQ(r.pages[0].find("FA A 0"), std::string::npos) << "no imputation on page 1";
}

TEST_F(GeneraPdfReceiptTest, ReceiptOfAnotherBranchHasThatBranchsDesignAndCopies) {
  // The installation works as branch 00; the receipt is of branch 01, whose design asks for
  // two copies and names the branch.
  const ReceiptAnswer r = Ask(demo::kOtherBranchReceipt);
  ASSERT_TRUE(QpdfChecks(r.pdf_path));
  ASSERT_EQ(r.pages.size(), 2u);
  ExpectOnPage(r, 1, "ORIGINAL");
  ExpectOnPage(r, 2, "DUPLICADO");
  for (std::size_t page = 1; page <= 2; ++page) {
    ExpectOnPage(r, page, "Sucursal Cordoba");
    ExpectOnPage(r, page, "Conserve este comprobante");
    ExpectOnPage(r, page, "18/08/2014");
    ExpectOnPage(r, page, "TOTAL RECIBO: $ 5000,00");
    ExpectOnPage(r, page, "Efectivo Pesos");
    ExpectOnPage(r, page, "Tarjeta de Credito");
    ExpectOnPage(r, page, "2500,00");
  }
  EXPECT_EQ(r.pages[0].find("Casa central"), std::string::npos);
}

// Branch 01's designs are deleted after the whole table is copied aside. The table is restored
// from the copy and the copy dropped before the PDF is checked, so a failing page check does not
// leave the designs changed for later tests.
TEST_F(GeneraPdfReceiptTest, BranchWithoutDesignGetsTheDefaultOne) {
  ASSERT_TRUE(site_->RunSql("CREATE TABLE RECDESIG_KEPT AS SELECT * FROM VENTAS_RECDESIG"));
  ASSERT_TRUE(site_->RunSql("DELETE FROM VENTAS_RECDESIG WHERE PSuc='01'"));
  const ReceiptAnswer r = Ask(demo::kOtherBranchReceipt);
  ASSERT_TRUE(site_->RunSql("DELETE FROM VENTAS_RECDESIG"));
  ASSERT_TRUE(site_->RunSql("INSERT INTO VENTAS_RECDESIG SELECT * FROM RECDESIG_KEPT"));
  ASSERT_TRUE(site_->RunSql("DROP TABLE RECDESIG_KEPT"));
  ASSERT_TRUE(QpdfChecks(r.pdf_path));
  ASSERT_EQ(r.pages.size(), 1u) << "one copy";
  ExpectOnPage(r, 1, "ORIGINAL");
  ExpectOnPage(r, 1, "TOTAL RECIBO: $ 5000,00");
  EXPECT_EQ(r.pages[0].find("Sucursal Cordoba"), std::string::npos);
  EXPECT_EQ(r.pages[0].find("Casa central"), std::string::npos) << "not another branch's design";
}

// Of the 19 imputations, the first 17 in record order must be on page 1 and the last two on page
// 2; the values stay on page 1 only.
TEST_F(GeneraPdfReceiptTest, ImputationsLongerThanAPageContinueOnTheNext) {
  const ReceiptAnswer r = Ask(demo::kManyImputationsReceipt);
  ASSERT_TRUE(QpdfChecks(r.pdf_path));
  ASSERT_EQ(r.pages.size(), 2u);
  ExpectOnPage(r, 1, "Banco del Plata");
  ExpectOnPage(r, 1, "Efectivo Pesos");
  EXPECT_EQ(r.pages[1].find("Efectivo Pesos"), std::string::npos) << "values only on page 1";
  const auto applied = Rows("Cobranza/RECIDETA.DBF", "RCODREC", demo::kManyImputationsReceipt);
  ASSERT_EQ(applied.size(), 19u);
  for (std::size_t a = 0; a < applied.size(); ++a) {
    const auto invoice = Rows("Ventas/FACTURAS.DBF", "FCOD", applied[a].at("RCODFAC").text());
    ASSERT_EQ(invoice.size(), 1u);
    ExpectOnPage(r, a < 17 ? 1 : 2, invoice[0].at("FNUM").text());
  }
}

}  // namespace
}  // namespace morvento::testing
