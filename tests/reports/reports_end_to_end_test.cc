// The account statement and the collections report asked of the demo installation as whole
// runs of the program, each answer compared byte for byte with the one the model works out
// from the tables with plain loops.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <regex>

#include "demo_site.h"
#include "platform/clock.h"
#include "platform/command.h"
#include "platform/file_system.h"
#include "report_model.h"
#include "xbase/area/work_areas.h"
#include "xbase/core/date.h"
#include "xbase/dbf/dbf_table.h"

namespace morvento::testing {
namespace {

using xbase::Date;

// The exact answer of a run that stops with an error; the two failure tests compare against it
// byte for byte.
constexpr const char* kNotExecuted = "{\"error\": \"No se pudo ejecutar el proceso...\"}";

// Reads an ISO date by fixed offsets: "2026-03-31" gives year 2026 from characters 0 to 3, month 3
// from 5 to 6 and day 31 from 8 to 9; the layout is not checked, and a text too short or not
// numeric makes stoi throw.
Date Day(const std::string& iso) {
  return Date::FromCivil(std::stoi(iso.substr(0, 4)), std::stoi(iso.substr(5, 2)),
                         std::stoi(iso.substr(8, 2)));
}

// A member of the request: absent when `value` is null.
std::string Member(const char* name, const char* value) {
  // Each member carries its own leading ", " so members can be chained after a first one; an empty
  // value is still sent, as "", which is not the same request as leaving the member out.
  return value == nullptr ? "" : ", \"" + std::string(name) + "\": \"" + value + "\"";
}

// Splits at each CRLF; a final CRLF adds no empty line because the loop ends once at reaches the
// size, so "a\r\nb" and "a\r\nb\r\n" both give two lines and "" gives none, while a lone "\n"
// stays inside its line.
std::vector<std::string> Lines(const std::string& answer) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < answer.size();) {
    const std::size_t end = answer.find("\r\n", at);
    if (end == std::string::npos) {
      lines.push_back(answer.substr(at));
      break;
    }
    lines.push_back(answer.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

// Every line parses as a JSON object with an independent parser (Python's, over the
// Windows-1252 bytes).
bool EveryLineIsJson(const std::string& answer) {
  // The answer goes to Python as one argument and os.fsencode gets its raw bytes back before the
  // cp1252 decoding; empty lines are skipped, and any failed assertion makes the interpreter exit
  // with a non-zero code.
  const platform::CommandResult r = platform::RunCommand(
      {"python3", "-c",
       "import json,os,sys\n"
       "for line in os.fsencode(sys.argv[1]).decode('cp1252').split('\\r\\n'):\n"
       "    if line: assert isinstance(json.loads(line), dict), line\n"
       "print('ok')",
       answer});
  // Both the exit code and the exact "ok\n" are required, so a script that stops without printing
  // is not taken as a pass.
  return r.exit_code == 0 && r.output == "ok\n";
}

// Newest first: each line's balance is the next (older) line's balance plus its amount.
void ExpectBalancesChain(const std::string& answer) {
  // The amount and the balance must be adjacent and in this order; group 1 is the amount and group
  // 2 the balance.
  static const std::regex kFigures(R"("Importe": (-?[0-9.]+), "Saldo": (-?[0-9.]+))");
  const std::vector<std::string> lines = Lines(answer);
  // Each line is compared with the next, older one, so an answer of fewer than two lines checks
  // nothing; a balance of 243.34 with an amount of 33.34 needs the older balance to be 210.00
  // within half a cent.
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    std::smatch line, older;
    ASSERT_TRUE(std::regex_search(lines[i], line, kFigures)) << lines[i];
    ASSERT_TRUE(std::regex_search(lines[i + 1], older, kFigures)) << lines[i + 1];
    EXPECT_NEAR(std::stod(line[2]), std::stod(older[2]) + std::stod(line[1]), 0.005) << lines[i];
  }
}

class ReportsEndToEndTest : public ::testing::Test {
 protected:
  // One site and one model are built for the whole suite, so every test sees the same installation
  // and any table or field a test changes has to be put back before it ends.
  static void SetUpTestSuite() {
    site_ = new DemoSite();
    model_ = new ReportModel(*site_);
  }
  static void TearDownTestSuite() {
    // Deleted in the reverse order of creation, since the model is built from the site.
    delete model_;
    delete site_;
  }
  void SetUp() override {
    // Without a test server every test is skipped instead of failing; TakeLog then empties what
    // earlier tests logged, so each test's log checks see only its own runs.
    if (!site_->sql_ready()) GTEST_SKIP() << "no test server: MORVENTO_MYSQL_PORT is not set";
    site_->TakeLog();
  }

  static std::string AskStatement(const std::string& codigo, const char* desde, const char* hasta,
                                  const char* suc, const char* pv, const char* numemp = nullptr) {
    // The request is built by plain concatenation with no escaping, so codes and dates must hold
    // no quotes; the code is always sent, even when empty, while the other members are left out
    // when null.
    return site_->Ask("{\"action\": \"function\", \"name\": \"extractoCliente\", \"codigo\": \"" +
                      codigo + "\"" + Member("desde", desde) + Member("hasta", hasta) +
                      Member("suc", suc) + Member("pv", pv) + Member("numemp", numemp) + "}");
  }
  static std::string AskCollections(const char* desde, const char* hasta, const char* suc,
                                    const char* pv) {
    // Same layout as the statement request but with no customer code.
    return site_->Ask("{\"action\": \"function\", \"name\": \"cobranzasEfectuadas\"" +
                      Member("desde", desde) + Member("hasta", hasta) + Member("suc", suc) +
                      Member("pv", pv) + "}");
  }

  static inline DemoSite* site_ = nullptr;
  static inline ReportModel* model_ = nullptr;
};

// One statement request and the expectations on its answer; an empty branch or point of sale is
// sent as "" yet leaves the model's scope unset, exactly as a null one does.
struct StatementCase {
  const char* what;
  std::string codigo;
  const char* desde;
  const char* hasta;
  const char* suc;    // nullptr: absent
  const char* pv;     // nullptr: absent
  // Zero means the answer must be empty; any other count is a lower bound on the lines.
  std::size_t lines;  // the lines the answer must have
};

TEST_F(ReportsEndToEndTest, StatementsMatchTheTables) {
  const StatementCase cases[] = {
      {"dollar customer, every point of sale", "0000851", "2026-01-01", "2026-03-31", "00", "5120",
       10},
      {"defaults: empty branch, no point of sale", "0000851", "2026-01-01", "2026-03-31", "",
       nullptr, 10},
      {"point of sale 0001 sees only its own", "0000851", "2026-01-01", "2026-03-31", "00", "0001",
       6},
      {"point of sale 0000 leaves out 5120", "0000851", "2026-01-01", "2026-03-31", "00", "0000",
       9},
      {"branch 01 sees only its own", "0000851", "2026-01-01", "2026-03-31", "01", "0003", 1},
      {"several documents on both bounds", "0000851", "2026-02-03", "2026-02-03", "00", "5120", 2},
      {"kinds T and L on the first day, excluded ones on the last", "0000851", "2026-03-02",
       "2026-03-06", "00", "5120", 3},
      {"the last day of the history", "0000851", "2026-03-31", "2026-03-31", "00", "5120", 1},
      {"peso customer with dollar documents", "0000852", "2026-01-01", "2026-02-28", "00", "5120",
       4},
      {"opening balance only", "0000853", "2026-01-01", "2026-03-31", "00", "5120", 0},
      {"unknown currency counts at rate 1", "0000854", "2026-01-01", "2026-03-31", "00", "5120", 1},
      {"a code is not a prefix", "000085", "2024-01-01", "2026-03-31", "00", "5120", 0},
      {"an empty code names nobody", "", "2024-01-01", "2026-03-31", "00", "5120", 0},
      {"trailing blanks of a code", "0000852  ", "2026-01-01", "2026-02-28", "00", "5120", 4},
      {"the busiest customer over a year", model_->BusiestCustomer(), "2025-01-01", "2025-12-31",
       "00", "5120", 10},
      {"a generated dollar customer", model_->FirstDollarCustomerWithDocuments(), "2025-07-01",
       "2026-03-31", "00", "0000", 1},
  };
  for (const StatementCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The scope stays at its defaults unless the case gives a non-empty branch or point of sale,
    // so the test expects the program to treat an empty member like an absent one.
    ModelScope scope;
    if (c.suc != nullptr && *c.suc != '\0') scope.suc = c.suc;
    if (c.pv != nullptr && *c.pv != '\0') scope.pv = c.pv;
    // The expected text comes from the model's loops over the tables, and the program's answer
    // must equal it byte for byte.
    const std::string expected = model_->Statement(c.codigo, Day(c.desde), Day(c.hasta), scope);
    const std::string answer = AskStatement(c.codigo, c.desde, c.hasta, c.suc, c.pv);
    EXPECT_EQ(answer, expected);
    if (c.lines == 0) {
      EXPECT_EQ(answer, "");
    } else {
      EXPECT_GE(Lines(answer).size(), c.lines);
      EXPECT_TRUE(EveryLineIsJson(answer)) << answer;
    }
    // Checked for every case; an empty or one-line answer passes trivially.
    ExpectBalancesChain(answer);
  }
  // Successful statement runs write nothing to the log.
  EXPECT_EQ(site_->TakeLog(), "");
}

// Amounts worked out by hand for the dollar customer (rate 1050): the peso invoice of 105000
// with two paid instalments of 35000 is 100.00 debit and 66.66 credit; the opening balance is
// the debit note (20.00 less its paid instalment of 10.00) and the dollar invoice of 800 less
// its two paid instalments of 300.
TEST_F(ReportsEndToEndTest, ConvertedInstalmentsAreRoundedAmountsOfTheCustomersCurrency) {
  // A single day with a single document: 33.34 is the 100.00 debit less the 66.66 credit, and
  // 243.34 is the opening 210.00 (10.00 from the debit note plus 200.00 from the dollar invoice)
  // plus that 33.34.
  const std::string answer = AskStatement("0000851", "2026-01-10", "2026-01-10", "00", "5120");
  EXPECT_EQ(answer,
            "{\"Fecha\": \"2026-01-10T08:30:00Z\", \"Documento\": \"FA A 1-4002\", \"Importe\": "
            "33.34, \"Saldo\": 243.34, \"CodFac\": \"" +
                PlainBase64("00STA003") + "\"}\r\n");
}

TEST_F(ReportsEndToEndTest, CompanyFilterShowsTheDocumentsOfTheAskedCompany) {
  // The company filter is switched on for this test only and off again at its end, because the
  // site is shared by the whole suite.
  site_->SetField("Ventas\\ParamFa2", "PFILEMP", true);
  struct Case {
    const char* numemp;
    const char* company;
    std::size_t lines;
  };
  // The request's "002" corresponds to the model's company "00000002"; here the line count is
  // exact, not a lower bound.
  for (const Case& c : {Case{"002", "00000002", 1}, Case{"001", "00000001", 9}}) {
    SCOPED_TRACE(c.numemp);
    ModelScope scope;
    scope.by_company = true;
    scope.company = c.company;
    const std::string answer =
        AskStatement("0000851", "2026-01-01", "2026-03-31", "00", "5120", c.numemp);
    EXPECT_EQ(answer, model_->Statement("0000851", Day("2026-01-01"), Day("2026-03-31"), scope));
    EXPECT_EQ(Lines(answer).size(), c.lines);
  }
  site_->SetField("Ventas\\ParamFa2", "PFILEMP", false);
}

TEST_F(ReportsEndToEndTest, ATableThatCannotBeOpenedStopsTheStatement) {
  // The instalments table is moved away for one run and moved back straight after it, before any
  // check, so a failing expectation cannot leave the shared site without it.
  const std::string cuotas = site_->TableFile("Ventas\\Cuotas");
  std::filesystem::rename(cuotas, cuotas + ".away");
  const std::string answer = AskStatement("0000851", "2026-01-01", "2026-03-31", "00", "5120");
  std::filesystem::rename(cuotas + ".away", cuotas);
  EXPECT_EQ(answer, kNotExecuted);
  // The open error only has to appear somewhere in the log; other lines may surround it.
  EXPECT_NE(site_->TakeLog().find("D TError al querer abrir Tablas.\r\n"), std::string::npos);
}

// A credit note's deliveries that cannot be read (the table has lost its amount column) stop
// the statement halfway through the customer's documents: the log says so and the answer is
// the error, never the documents read so far as if they were the whole statement.
TEST_F(ReportsEndToEndTest, AFailureWhileFillingAnswersNoPartialStatement) {
  const std::string entrecre = site_->TableFile("Ventas\\EntreCre");
  const std::string index = entrecre.substr(0, entrecre.size() - 3) + "CDX";
  std::filesystem::rename(entrecre, entrecre + ".away");
  std::filesystem::rename(index, index + ".away");
  {
    platform::PosixFileSystem fs;
    const platform::FixedClock clock(platform::CivilTime{2026, 3, 31, 18, 0, 0});
    xbase::DbfTable::Create({fs, clock}, entrecre, {{"CFAC", 'C', 8}, {"CFACAPL", 'C', 8}});
    xbase::WorkAreas areas({fs, clock});
    xbase::WorkArea* area = areas.Use(entrecre, "E", xbase::ShareMode::kExclusive);
    area->AppendBlank();
    area->FieldPut("CFAC", xbase::Value("00STA005"));
    area->IndexOn({"EntreFac", "CFAC", "", false, false});
  }
  const std::string answer = AskStatement("0000851", "2026-01-01", "2026-03-31", "00", "5120");
  std::filesystem::rename(entrecre + ".away", entrecre);
  std::filesystem::rename(index + ".away", index);
  EXPECT_EQ(answer, kNotExecuted);
  // Exactly one log line, and it names the step that failed.
  EXPECT_EQ(site_->TakeLog(), "D TError al calcular CreaExtra2.\r\n");
}

// Same as StatementCase without the customer code; here lines is always a lower bound, with no
// special meaning for zero.
struct CollectionsCase {
  const char* what;
  const char* desde;
  const char* hasta;
  const char* suc;
  const char* pv;
  std::size_t lines;
};

TEST_F(ReportsEndToEndTest, CollectionsMatchTheTables) {
  const CollectionsCase cases[] = {
      {"every branch and point of sale", "2026-02-01", "2026-03-31", "00", "5120", 20},
      {"defaults", "2026-02-01", "2026-03-31", "", nullptr, 20},
      {"branch 01 only", "2026-02-01", "2026-03-31", "01", "0003", 2},
      {"point of sale 0000 leaves out 5120", "2026-02-01", "2026-03-31", "00", "0000", 10},
      {"point of sale 0002 only", "2025-01-01", "2025-12-31", "00", "0002", 10},
      {"one day", "2026-02-20", "2026-02-20", "00", "5120", 2},
  };
  for (const CollectionsCase& c : cases) {
    SCOPED_TRACE(c.what);
    ModelScope scope;
    if (c.suc != nullptr && *c.suc != '\0') scope.suc = c.suc;
    if (c.pv != nullptr && *c.pv != '\0') scope.pv = c.pv;
    const std::string answer = AskCollections(c.desde, c.hasta, c.suc, c.pv);
    EXPECT_EQ(answer, model_->Collections(Day(c.desde), Day(c.hasta), scope));
    EXPECT_GE(Lines(answer).size(), c.lines);
    // Only a non-empty answer is parsed, since there is no line to check otherwise.
    if (!answer.empty()) EXPECT_TRUE(EveryLineIsJson(answer)) << answer;
    // Every collections run logs exactly these two lines; the comparison also empties the log, so
    // the next case starts clean.
    EXPECT_EQ(site_->TakeLog(), "D TEntro Cobranzas -.\r\nD TEntro Cobranzas --.\r\n");
  }
}

// The internal receipt of the series "CI" is left out; the other receipt of the same
// customer is listed.
TEST_F(ReportsEndToEndTest, InternalReceiptsAreNotCollections) {
  // Both checks search the raw answer of the six-day window, so neither depends on the line order.
  const std::string answer = AskCollections("2026-02-20", "2026-02-25", "00", "5120");
  EXPECT_EQ(answer.find("0001CI000012"), std::string::npos);
  EXPECT_NE(answer.find("\"Documento\": \"RE-000100007002\""), std::string::npos);
}

}  // namespace
}  // namespace morvento::testing
