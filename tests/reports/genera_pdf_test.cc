// generaPDF on the demo installation: answers that parse as JSON with the PDF inside, the
// errors of bad codes, the branch and point of sale put back, nothing left behind, failures
// answered as errors, and two runs for the same voucher at once.
#include "reports/genera_pdf.h"

#include "documents/invoice/invoice_assembly.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "common/child_process.h"
#include "common/temp_dir.h"
#include "demo_data.h"
#include "demo_writer.h"
#include "platform/clock.h"
#include "platform/command.h"
#include "platform/file_system.h"
#include "sql/base64.h"
#include "tables/clave_cfg.h"
#include "tables/medavalore.h"
#include "tables/name_file.h"
#include "tables/run_context.h"
#include "tables/table_opener.h"
#include "xbase/core/text.h"

namespace morvento::reports {
namespace {

using testing::TempDir;

// Binary mode keeps the answer's CRLF bytes unchanged for the Python check.
void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The demo installation, written once for the whole suite.
class GeneraPdfTest : public ::testing::Test {
 protected:
  // The installation is shared by every test in the suite, so a change one test makes to it is
  // seen by the tests that run after it.
  static void SetUpTestSuite() {
    installation_ = std::make_unique<TempDir>();
    platform::PosixFileSystem fs;
    const platform::FixedClock clock({2026, 3, 31, 18, 0, 0});
    const std::string folder = installation_->path();
    demo::WriteInstallation(demo::DemoTarget{folder, fs, clock},
                            demo::GenerateDemoRows(demo::DataFolder(folder)));
    // fonts.dat from the build folder is copied into the installation folder beside the tables.
    std::filesystem::copy_file(std::string(MORVENTO_BINARY_DIR) + "/fonts.dat",
                               folder + "/fonts.dat");
  }
  static void TearDownTestSuite() { installation_.reset(); }

  // Each test gets its own RunContext, starting at branch "00" and point of sale "0001".
  GeneraPdfTest() { Prepare(run_); }

  static void Prepare(tables::RunContext& run) {
    // Branch and point of sale are set before ApplyProcessSettings, and the MedaValorE
    // registration comes after it. The child processes of the concurrency test run this same
    // routine on their own contexts.
    run.userpath = tables::UserPathFrom(demo::DataFolder(installation_->path()));
    run.suc = "00";
    run.pv = "0001";
    run.ApplyProcessSettings();
    tables::RegisterMedaValorE(run);
  }

  static std::string Folder() { return installation_->path(); }

  // The answer decoded by an independent JSON reader: the document's name, and its PDF
  // written to `pdf`.
  static std::string DocumentOf(const std::string& answer, const std::string& pdf) {
    // The answer is written beside the PDF as "<pdf>.json" for the script to read.
    const std::string answer_file = pdf + ".json";
    WriteFile(answer_file, answer);
    // The script reads the answer as cp1252 with newlines untouched. It requires exactly one CRLF,
    // right after the closing brace, decodes hashPdf as strict base64 into `pdf` and prints
    // Documento.
    const platform::CommandResult r = platform::RunCommand(
        {"python3", "-c",
         "import json,sys,base64\n"
         "text = open(sys.argv[1], encoding='cp1252', newline='').read()\n"
         "assert text.endswith('}\\r\\n') and text.count('\\r\\n') == 1, repr(text[-20:])\n"
         "a = json.loads(text)\n"
         "open(sys.argv[2], 'wb').write(base64.b64decode(a['hashPdf'], validate=True))\n"
         "print(a['Documento'])",
         answer_file, pdf});
    // Any script failure (bad JSON, an extra line break, invalid base64, a missing key) gives an
    // empty name. Otherwise the printed name comes back with its newline removed and trailing
    // blanks trimmed.
    return r.exit_code == 0 ? xbase::RTrim(xbase::ReplaceAll(r.output, "\n", "")) : "";
  }

  static bool QpdfAccepts(const std::string& pdf) {
    // A zero exit of "qpdf --check" is taken as the PDF being well formed.
    return platform::RunCommand({"qpdf", "--check", pdf}).exit_code == 0;
  }
  static std::string Text(const std::string& pdf) {
    // -layout keeps the page's columns, and "-" sends the text to stdout so it comes back as the
    // output.
    return platform::RunCommand({"pdftotext", "-q", "-layout", pdf, "-"}).output;
  }

  // The trimmed code of the first voucher whose kind begins with `kind` and whose
  // authorisation code is `authority_code` (any when empty).
  std::string FindVoucher(std::string_view kind, std::string_view authority_code = {}) {
    // FECaeFac is searched with the voucher's FCOD plus "A" as the key.
    auto facturas = tables::NameFile(run_, "Ventas\\Facturas").dataset;
    auto authorisations = tables::NameFile(run_, "Ventas\\FECaeFac").dataset;
    std::string found;
    // found.empty() in the condition ends the walk at the first match.
    for (facturas->GoTop(); !facturas->Eof() && found.empty(); facturas->Skip()) {
      if (!facturas->Field("FCOMPRO").text().starts_with(kind)) continue;
      // Vouchers whose FSTATE begins with "N" are passed over.
      if (facturas->Field("FSTATE").text().starts_with("N")) continue;
      const std::string code = facturas->Field("FCOD").text();
      if (!authority_code.empty()) {
        if (!authorisations->Seek(xbase::Value(code + "A"))) continue;
        if (authorisations->Field("FTIPOCBTE").text() != authority_code) continue;
      }
      found = xbase::RTrim(code);
    }
    tables::Cerrar(run_);
    return found;
  }

  static std::unique_ptr<TempDir> installation_;
  platform::PosixFileSystem fs_;
  platform::FixedClock clock_{{2026, 4, 1, 9, 30, 0}};
  platform::ShellCommandRunner commands_;
  tables::RunContext run_{tables::RunServices{fs_, clock_, commands_}, Folder()};
  TempDir out_;
};

// Null outside SetUpTestSuite and TearDownTestSuite.
std::unique_ptr<TempDir> GeneraPdfTest::installation_;

// What the run's folders hold, to see that a run leaves nothing behind. The temporary folder
// GTemp itself belongs to the installation (the run's temporary tables live there too).
std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  if (!std::filesystem::exists(folder)) return names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    // Only the GTemp entry itself is left out. The iterator still descends into it, so files left
    // inside GTemp do show up.
    if (entry.path().filename() == "GTemp" && entry.is_directory()) continue;
    names.push_back(entry.path().string());
  }
  // Sorting makes two listings comparable whatever order the iterator gave.
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(GeneraPdfTest, TheTestRequestAnswersTheFixedVoucherAsAPdf) {
  const std::vector<std::string> before = Entries(Folder());
  // A request beginning with "hashFac" names a fixed voucher (VoucherCodeOf gives "97   !tF"), so
  // no code is encoded here.
  const std::string answer = GeneraPdf(run_, "hashFac");
  const std::string pdf = out_.File("fixed.pdf");
  const std::string name = DocumentOf(answer, pdf);
  EXPECT_TRUE(name.ends_with(".pdf") && name.find("-FAA-") != std::string::npos) << name;
  ASSERT_TRUE(QpdfAccepts(pdf));
  const std::string text = Text(pdf);
  EXPECT_NE(text.find("FACTURA"), std::string::npos);
  EXPECT_NE(text.find("CAE N°:"), std::string::npos);
  // Compared with the listing taken before the run, any file the run adds under the installation,
  // including inside GTemp, fails this.
  EXPECT_EQ(Entries(Folder()), before) << "the run left files behind";
}

TEST_F(GeneraPdfTest, EveryKindOfVoucherGivesItsDocument) {
  struct KindCase {
    std::string kind, authority_code, title;
  };
  // FA vouchers are picked by their authorisation code in FECaeFac; NC and ND take the first
  // voucher of their kind. Each title is searched in the PDF's extracted text.
  const KindCase cases[] = {{"FA", "001", "FACTURA"},
                            {"FA", "006", "FACTURA"},
                            {"FA", "201", "DE CRÉDITO ELECTRÓNICA"},
                            {"NC", "", "NOTA DE CRÉDITO"},
                            {"ND", "", "NOTA DE DÉBITO"}};
  for (const KindCase& c : cases) {
    const std::string code = FindVoucher(c.kind, c.authority_code);
    ASSERT_FALSE(code.empty()) << c.kind << " " << c.authority_code;
    const std::string pdf = out_.File(c.kind + c.authority_code + ".pdf");
    // Real voucher codes are sent base64-encoded with HbBase64.
    const std::string name = DocumentOf(GeneraPdf(run_, sql::HbBase64(code)), pdf);
    EXPECT_NE(name.find("-" + c.kind), std::string::npos) << name;
    ASSERT_TRUE(QpdfAccepts(pdf)) << c.kind;
    EXPECT_NE(Text(pdf).find(c.title), std::string::npos) << c.kind << " " << c.authority_code;
  }
}

// Delivery notes of 2024 are in the history table, later ones in Ventas\Remitos: both count.
TEST_F(GeneraPdfTest, DeliveryNotesAreListedFromCurrentAndHistoryTables) {
  tables::OpenOptions dbf;
  dbf.kind = "DBF";
  // All three tables are opened explicitly as DBF.
  auto links = tables::NameFile(run_, "Ventas\\HisFacRe", dbf).dataset;
  auto history = tables::NameFile(run_, "Ventas\\HisRemi", dbf).dataset;
  auto current = tables::NameFile(run_, "Ventas\\Remitos", dbf).dataset;
  std::map<std::string, std::vector<std::string>> notes;  // voucher -> note numbers
  std::map<std::string, std::set<std::string>> tables_seen;
  for (links->GoTop(); !links->Eof(); links->Skip()) {
    const std::string note = links->Field("RREM").text();
    // Each note is looked up in both tables and recorded once for every table it is found in.
    for (auto* table : {history.get(), current.get()}) {
      if (!table->Seek(xbase::Value(note))) continue;
      // The first four characters of RNUM are dropped and the rest read as a number, so
      // "000100001234" gives "1234".
      const std::string number = table->Field("RNUM").text().substr(4);
      notes[links->Field("RFAC").text()].push_back(std::to_string(std::stol(number)));
      tables_seen[links->Field("RFAC").text()].insert(table == history.get() ? "h" : "c");
    }
  }
  tables::Cerrar(run_);
  int old_ones = 0, checked = 0;
  for (const auto& [voucher, numbers] : notes) {
    // Only vouchers with at least two notes are checked, and at most six of them.
    if (numbers.size() < 2 || checked >= 6) continue;
    std::string expected;
    // The numbers are joined with commas in the order the links table gave them, e.g. "1234,57".
    for (const std::string& n : numbers) expected += (expected.empty() ? "" : ",") + n;
    EXPECT_EQ(documents::invoice::NumRemRcFe(run_, voucher), expected) << voucher;
    old_ones += tables_seen[voucher].count("h");
    ++checked;
    tables::Cerrar(run_);
  }
  EXPECT_GT(checked, 0);
  EXPECT_GT(old_ones, 0) << "no voucher with notes in the history table was checked";
}

TEST_F(GeneraPdfTest, BadCodesAreAnsweredWithTheirError) {
  const std::string bad = "{\"Error\": \"Error Codigo Incorrecto\"}\r\n";
  const std::string missing = "{\"Error\": \"Factura no encontrada\"}\r\n";
  // Empty codes, blank codes and text that is not base64 give the code error. Well-formed codes
  // that match nothing give "not found".
  EXPECT_EQ(GeneraPdf(run_, ""), bad);
  EXPECT_EQ(GeneraPdf(run_, sql::HbBase64("   ")), bad);
  EXPECT_EQ(GeneraPdf(run_, "not base64!"), bad);
  EXPECT_EQ(GeneraPdf(run_, sql::HbBase64("ZZ999999")), missing);
  EXPECT_EQ(GeneraPdf(run_, sql::HbBase64("00   !  and more")), missing);
  // Every code of branch 00 begins with "0": a one-character code must still find nothing.
  EXPECT_EQ(GeneraPdf(run_, sql::HbBase64("0")), missing);
  EXPECT_EQ(GeneraPdf(run_, sql::HbBase64("00")), missing);
}

TEST_F(GeneraPdfTest, KindsWithoutADocumentAreNamed) {
  EXPECT_NE(DocumentStepFor("FA"), nullptr);
  EXPECT_NE(DocumentStepFor("NC"), nullptr);
  EXPECT_NE(DocumentStepFor("ND"), nullptr);
  // "L " gets a step and "T " does not, so kinds are looked up padded to two characters.
  EXPECT_NE(DocumentStepFor("L "), nullptr);
  EXPECT_EQ(DocumentStepFor("T "), nullptr);
  // Text after "hashFac" is ignored: the suffix still gives the fixed code.
  EXPECT_EQ(VoucherCodeOf("hashFac-anything"), "97   !tF");
}

TEST_F(GeneraPdfTest, BranchAndPointOfSaleArePutBack) {
  // GeneraPdf may change these during the run; afterwards they must read the values set here.
  run_.suc = "01";
  run_.pv = "0003";
  const std::string answer = GeneraPdf(run_, "hashFac");
  EXPECT_TRUE(answer.starts_with("{\"Documento\": ")) << answer.substr(0, 80);
  EXPECT_EQ(run_.suc, "01");
  EXPECT_EQ(run_.pv, "0003");
}

TEST_F(GeneraPdfTest, AFailureIsLoggedAndAnsweredAsAnError) {
  // A file where the run's folders go: the document cannot be written.
  const std::string gtemp = Folder() + "/GTemp";
  // A plain file takes GTemp's place so nothing can be made there. It is removed right after the
  // run, before the checks, so a failing check does not leave it for later tests.
  std::filesystem::remove_all(gtemp);
  WriteFile(gtemp, "in the way");
  const std::string answer = GeneraPdf(run_, "hashFac");
  std::filesystem::remove(gtemp);
  EXPECT_EQ(answer, "{\"Error\": \"Error al generar el PDF\"}\r\n");
  // The logged code is the one "hashFac" maps to.
  EXPECT_NE(run_.log_text().find("Error al generar PDF de 97   !tF"), std::string::npos)
      << run_.log_text();
}

TEST_F(GeneraPdfTest, TwoRunsForTheSameVoucherAtOnceBothAnswer) {
  // Each child builds its own file system, clock, command runner and RunContext; only the
  // installation folder and out_ are shared.
  const auto child = [this](int n) {
    return testing::SpawnChild([this, n] {
      platform::PosixFileSystem fs;
      platform::FixedClock clock({2026, 4, 1, 9, 30, 0});
      platform::ShellCommandRunner commands;
      tables::RunContext run(tables::RunServices{fs, clock, commands}, Folder());
      Prepare(run);
      bool all = true;
      for (int i = 0; i < 5; ++i) {
        // Names carry the child and iteration number, so the two children never write the same
        // PDF.
        const std::string pdf = out_.File("run" + std::to_string(n) + "-" + std::to_string(i));
        // Short-circuiting stops further runs after the first failure.
        all = all && !DocumentOf(GeneraPdf(run, "hashFac"), pdf).empty() && QpdfAccepts(pdf);
      }
      return all;
    });
  };
  const pid_t first = child(1);
  const pid_t second = child(2);
  // Both children are started before either is waited on, so their runs overlap.
  EXPECT_TRUE(testing::ChildSucceeded(first));
  EXPECT_TRUE(testing::ChildSucceeded(second));
  std::vector<std::string> left;
  for (const std::string& entry : Entries(Folder() + "/GTemp")) left.push_back(entry);
  // The streamed message is evaluated only on failure, when left holds at least one entry.
  EXPECT_TRUE(left.empty()) << left.front();
}

}  // namespace
}  // namespace morvento::reports
