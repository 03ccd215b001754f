// The MySQL server lost in the middle of a run: orders whose tables are mirrored into MySQL and
// quotation requests, which live there, are run inside this process on the demo installation
// while the test stops its private server (and starts it again, or not) just before a chosen
// statement reaches it. Afterwards every row is counted in MySQL and every record read back
// from the DBF files: a document is either saved once or answered as refused, and what could
// not be written is in the log.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "business/code_counter.h"
#include "common/machine_files.h"
#include "common/private_sql_server.h"
#include "common/sql_server_helper.h"
#include "common/temp_dir.h"
#include "platform/clock.h"
#include "platform/command.h"
#include "platform/whole_file.h"
#include "request/demo_site.h"
#include "request/refused_cart_answers.h"
#include "request/request_cycle.h"
#include "request/request_state.h"
#include "sql/connection_setup.h"
#include "tables/medavalore.h"
#include "tables/run_context.h"
#include "xbase/core/text.h"
#include "xbase/dbf/dbf_table.h"

namespace morvento::testing {
namespace {

using xbase::Value;

// What every new connection runs, in order, before its database is chosen again.
const std::vector<std::string> kConnectionStatements = {
    "Set collation_server=\"latin1_bin\"", "Set collation_connection=\"latin1_bin\"",
    "Set collation_database=\"latin1_bin\"", "Set wait_timeout=172800"};

std::string Trim(const Value& v) { return xbase::AllTrim(v.text()); }

bool BeginsWithNoCase(const std::string& text, const std::string& prefix) {
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) ==
                  std::tolower(static_cast<unsigned char>(b));
         });
}

// Where the server goes away: just before the `occurrence`-th statement that begins with
// `prefix` is sent. With `restart` it is started again at once, so the statement meets a
// connection whose server is gone but a server that answers a new connection.
struct StopPoint {
  std::string prefix;
  int occurrence = 1;
  bool restart = true;
};

struct RunOutcome {
  std::string answer;
  std::vector<std::string> statements;  // every statement of the shared connection, in order
  std::size_t stopped_at = 0;           // index in `statements` of the statement that met it
  bool stopped = false;
  bool tables_left_open = false;
  bool uncaught = false;  // an error left the request cycle (the program would exit 1)
  std::string log;        // what the run appended to the log
};

std::string CartRequest(const std::string& name, const std::string& customer,
                        const std::vector<std::string>& articles) {
  std::string items = "[";
  for (const std::string& article : articles) {
    if (items.size() > 1) items += ", ";
    items += "{\"codigo\": \"" + article + "\", \"cantidad\": 2, \"precio\": 121}";
  }
  items += "]";
  return "{\"action\": \"function\", \"name\": \"" + name +
         "\", \"carrito\": \"c-20\", \"suc\": null, \"pv\": null, \"user\": \"02\", "
         "\"cliente\": \"" +
         customer + "\", \"subtotal\": 0, \"items\": " + items + "}";
}

class LostServerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!TestServer()) {
      unready_ = "no test server (MORVENTO_MYSQL_*)";
      return;
    }
    saved_port_ = std::getenv("MORVENTO_MYSQL_PORT");
    dir_ = new TempDir();
    server_ = new PrivateSqlServer(dir_->File("mariadb"), FreeLoopbackPort());
    if (server_->port() == 0 || !server_->Start()) {
      unready_ = "the test's own server did not start";
      return;
    }
    // The demo installation is built on this test's own server, which may be stopped.
    ::setenv("MORVENTO_MYSQL_PORT", std::to_string(server_->port()).c_str(), 1);
    site_ = new DemoSite();
    if (!site_->ready()) {
      unready_ = "the demo installation has no SQL side";
    } else if (!MirrorOrders()) {
      unready_ = "the order mirror tables could not be made";
    }
  }
  static void TearDownTestSuite() {
    if (server_ != nullptr && !server_->running()) server_->Start();
    delete site_;
    delete server_;
    delete dir_;
    site_ = nullptr;
    server_ = nullptr;
    dir_ = nullptr;
    if (saved_port_) ::setenv("MORVENTO_MYSQL_PORT", saved_port_->c_str(), 1);
  }
  void SetUp() override {
    if (!unready_.empty()) GTEST_SKIP() << unready_;
    if (!server_->running()) ASSERT_TRUE(server_->Start());
  }

  // Order headers and lines are mirrored into MySQL tables made from the DBF structures, each
  // with the unique key that identifies a row.
  static bool MirrorOrders() {
    struct Mirror {
      const char* logical;
      const char* sql;
      const char* key;
      const char* unique;
    };
    const Mirror mirrors[] = {{"Ventas\\Pedidos", "Ventas_Pedidos", "PCod", "PCOD"},
                              {"Ventas\\REnPed", "Ventas_REnPed", "RPed", "RPED, RCOD"}};
    platform::PosixFileSystem fs;
    const platform::FixedClock clock({2026, 3, 31, 18, 0, 0});
    for (const Mirror& m : mirrors) {
      auto table = xbase::DbfTable::Open({fs, clock}, site_->TableFile(m.logical),
                                         xbase::ShareMode::kShared, true);
      if (table == nullptr) return false;
      std::string columns = "KeyId INT AUTO_INCREMENT PRIMARY KEY";
      for (const auto& field : table->fields()) {
        columns += ", " + field.name + " " +
                   sql::GetMySqlType(std::string(1, field.type), field.length, field.decimals);
      }
      if (!site_->RunSql("CREATE TABLE " + std::string(m.sql) + " (" + columns +
                         ", UNIQUE KEY Mirror (" + m.unique + "))") ||
          !site_->RunSql("INSERT INTO PRINCIPA_SQLCLONE (SNombre, SKey) VALUES ('" +
                         std::string(m.sql) + "', '" + m.key + "')")) {
        return false;
      }
    }
    return true;
  }

  // Runs the request cycle on `request` as the program's entry does, the server stopped at
  // `stop`.
  static RunOutcome Run(const std::string& request, const std::optional<StopPoint>& stop) {
    platform::WriteWholeFile(MachineFiles(), site_->folder() + "/pos_lost.json", request);
    std::filesystem::remove(site_->folder() + "/res_lost.json");
    platform::SystemClock clock;
    platform::ShellCommandRunner commands;
    RunOutcome outcome;
    const std::size_t log_size = site_->Log().size();
    int seen = 0;
    {
      tables::RunContext run({MachineFiles(), clock, commands}, site_->folder());
      run.drives() = platform::DriveMap::FromIniFile(run.fs(), run.WorkingFile("Borvel.Ini"));
      tables::RegisterMedaValorE(run);
      run.sql_statement_observer = [&](std::string_view statement) {
        outcome.statements.emplace_back(statement);
        if (!stop || outcome.stopped || !BeginsWithNoCase(std::string(statement), stop->prefix) ||
            ++seen != stop->occurrence) {
          return;
        }
        outcome.stopped = true;
        outcome.stopped_at = outcome.statements.size() - 1;
        server_->Stop();
        if (stop->restart) server_->Start();
      };
      request::RequestState state(run);
      try {
        request::GenerarReporte(state, std::string("pos_lost.json"));
      } catch (const std::exception&) {
        outcome.uncaught = true;
      }
      for (int area = 1; area <= 1024; ++area) {
        if (run.areas().Find(area) != nullptr) outcome.tables_left_open = true;
      }
    }
    outcome.answer =
        platform::ReadWholeFile(MachineFiles(), site_->folder() + "/res_lost.json").value_or("");
    outcome.log = site_->Log().substr(log_size);
    // Later checks read MySQL.
    if (!server_->running()) server_->Start();
    return outcome;
  }

  // The statements from the one that met the lost server on: it (then the rollback of the
  // transaction it was part of), the connection statements and the database choice of one
  // reconnect, and then a statement that begins with `next`.
  static void ExpectOneReconnect(const RunOutcome& run, const std::string& next,
                                 bool rolled_back = false) {
    ASSERT_TRUE(run.stopped) << "the stop point was never reached";
    std::vector<std::string> expected = {run.statements[run.stopped_at]};
    if (rolled_back) expected.push_back("ROLLBACK");
    expected.insert(expected.end(), kConnectionStatements.begin(), kConnectionStatements.end());
    expected.push_back("Use " + Database());
    const auto from = run.statements.begin() + static_cast<long>(run.stopped_at);
    ASSERT_GT(run.statements.size() - run.stopped_at, expected.size()) << Listing(run);
    EXPECT_EQ(std::vector<std::string>(from, from + static_cast<long>(expected.size())), expected)
        << Listing(run);
    EXPECT_TRUE(BeginsWithNoCase(*(from + static_cast<long>(expected.size())), next))
        << Listing(run);
    // One reconnect after the stop: the database is chosen once more, not again and again.
    EXPECT_EQ(std::count(from, run.statements.end(), "Use " + Database()), 1) << Listing(run);
  }
  static std::string Listing(const RunOutcome& run) {
    std::string text;
    for (std::size_t i = run.stopped_at; i < run.statements.size(); ++i) {
      text += run.statements[i].substr(0, 100) + "\n";
    }
    return text;
  }

  static std::string Database() { return site_->QueryValue("Select Database()").value_or("?"); }
  static long Count(const std::string& statement) {
    return std::atol(site_->QueryValue(statement).value_or("-1").c_str());
  }
  static DemoRecord SalesRecord(const std::string& branch, const std::string& point) {
    for (const DemoRecord& r : site_->Records("Ventas\\ParamVen")) {
      if (r.at("PSUC").text() == branch && r.at("PPV").text() == point) return r;
    }
    ADD_FAILURE() << "no ParamVen " << branch << "/" << point;
    return {};
  }
  // The live (not deleted) records of a table whose `field`, trimmed, is `value`.
  static std::size_t LiveRecords(const std::string& logical, const std::string& field,
                                 const std::string& value) {
    std::size_t n = 0;
    for (const DemoRecord& r : site_->Records(logical)) {
      if (!r.at("_DELETED").logical() && Trim(r.at(field)) == value) ++n;
    }
    return n;
  }
  static void ExpectTablesSound() {
    for (const char* table : {"Ventas\\Pedidos", "Ventas\\REnPed", "Ventas\\FicPenPe"}) {
      EXPECT_EQ(site_->CheckIndex(table), std::vector<std::string>{}) << table;
    }
  }
  static std::string PlainArticle() {
    for (const DemoRecord& r : site_->Records("Stock\\Articulo")) {
      if (!r.at("AESBUL").logical() && !r.at("APESA").logical()) return Trim(r.at("ACOD"));
    }
    return "";
  }

  static inline std::optional<std::string> saved_port_;
  static inline TempDir* dir_ = nullptr;
  static inline PrivateSqlServer* server_ = nullptr;
  static inline DemoSite* site_ = nullptr;
  static inline std::string unready_;  // why the suite cannot run; empty when it can
};

constexpr const char* kCustomer = "0000401";

// The server restarts between two mirror writes of an order: the write that met the lost
// server is sent again after one reconnect, and every row and record exists once.
TEST_F(LostServerTest, OrderMirrorWritesResumeAfterOneReconnect) {
  const std::string article = PlainArticle();
  const std::string unique = "00" + business::Incremi(SalesRecord("00", "0000").at("PPED").text());
  const RunOutcome run = Run(CartRequest("savePedido", kCustomer, {article, article, article}),
                             StopPoint{"Insert into Ventas_REnPed", 2, /*restart=*/true});
  ASSERT_TRUE(run.stopped) << run.answer << run.log;
  // The same upsert, sent again on the new connection.
  ExpectOneReconnect(run, run.statements[run.stopped_at]);
  EXPECT_NE(run.answer.find("\"NumPedi\": \"0001"), std::string::npos) << run.answer;
  EXPECT_FALSE(run.tables_left_open);
  EXPECT_FALSE(run.uncaught);

  EXPECT_EQ(Count("Select Count(*) from Ventas_Pedidos where PCOD='" + unique + "'"), 1);
  EXPECT_EQ(Count("Select Count(*) from Ventas_REnPed where RPED='" + unique + "'"), 3);
  EXPECT_EQ(LiveRecords("Ventas\\Pedidos", "PCOD", unique), 1u);
  EXPECT_EQ(LiveRecords("Ventas\\REnPed", "RPED", unique), 3u);
  EXPECT_EQ(LiveRecords("Ventas\\FicPenPe", "FPED", unique), 3u);
  ExpectTablesSound();
}

// The server stops between two mirror writes of an order and stays down: the writes that could
// not be mirrored are logged, the order is taken back from the DBF tables (a refused order the
// shop sends again must not be stored twice) and the answer is the refusal.
TEST_F(LostServerTest, OrderIsRefusedAndTakenBackWhenItsMirrorCannotBeWritten) {
  const std::string article = PlainArticle();
  const DemoRecord branch = SalesRecord("00", "0000");
  const std::string unique = "00" + business::Incremi(branch.at("PPED").text());
  const RunOutcome run = Run(CartRequest("savePedido", kCustomer, {article, article}),
                             StopPoint{"Insert into Ventas_REnPed", 2, /*restart=*/false});
  ASSERT_TRUE(run.stopped) << run.answer << run.log;
  EXPECT_EQ(run.answer, kRefusedOrder);
  EXPECT_FALSE(run.tables_left_open);
  EXPECT_FALSE(run.uncaught);
  const std::string& log = run.log;
  EXPECT_NE(log.find("Error al replicar en MySQL: Insert into Ventas_REnPed"), std::string::npos)
      << log;
  EXPECT_NE(log.find("Error al replicar en MySQL: Insert into Ventas_Pedidos"), std::string::npos)
      << log;
  EXPECT_NE(log.find("Pedido no grabado: no se pudo replicar en MySQL"), std::string::npos) << log;
  // Taking the lines back cannot reach the server either: the delete is logged too.
  EXPECT_NE(
      log.find("Error al replicar en MySQL: delete from Ventas_REnPed where RPED='" + unique + "'"),
      std::string::npos)
      << log;

  EXPECT_EQ(LiveRecords("Ventas\\Pedidos", "PCOD", unique), 0u);
  EXPECT_EQ(LiveRecords("Ventas\\REnPed", "RPED", unique), 0u);
  EXPECT_EQ(LiveRecords("Ventas\\FicPenPe", "FPED", unique), 0u);
  // The first line reached MySQL before the server went; nothing reached it twice.
  EXPECT_EQ(Count("Select Count(*) from Ventas_REnPed where RPED='" + unique + "'"), 1);
  EXPECT_EQ(Count("Select Count(*) from Ventas_Pedidos where PCOD='" + unique + "'"), 0);
  ExpectTablesSound();
}

// A dataset that cannot reach the server again ends the run: every table closed, the reason
// logged, the refusal answered, and nothing numbered or written.
TEST_F(LostServerTest, RunEndsCleanlyWhenADatasetCannotReconnect) {
  const std::string article = PlainArticle();
  const DemoRecord branch = SalesRecord("00", "0000");
  const DemoRecord point = SalesRecord("00", "0001");
  const RunOutcome run = Run(CartRequest("savePedido", kCustomer, {article}),
                             StopPoint{"Select * from Ventas_CliPVFac", 1, /*restart=*/false});
  ASSERT_TRUE(run.stopped) << run.answer << run.log;
  EXPECT_EQ(run.answer, kRefusedOrder);
  EXPECT_FALSE(run.tables_left_open);
  EXPECT_FALSE(run.uncaught);
  const std::string& log = run.log;
  EXPECT_NE(log.find("Pedido no grabado: " + std::string(sql::kServerLostText)), std::string::npos)
      << log;
  EXPECT_EQ(SalesRecord("00", "0000").at("PPED").text(), branch.at("PPED").text());
  EXPECT_EQ(SalesRecord("00", "0001").at("PNUMP").number(), point.at("PNUMP").number());
  const std::string unique = "00" + business::Incremi(branch.at("PPED").text());
  EXPECT_EQ(LiveRecords("Ventas\\REnPed", "RPED", unique), 0u);
  ExpectTablesSound();
}

// The same for a function that does not guard its own reads: the run still ends through the
// request cycle, not through the error report, with the default failure answer and its log.
TEST_F(LostServerTest, UnguardedFunctionEndsCleanlyWhenADatasetCannotReconnect) {
  const RunOutcome run =
      Run("{\"action\": \"function\", \"name\": \"PagosxVenta\", \"desde\": "
          "\"2026-03-01T00:00:00Z\", \"hasta\": \"2026-03-31\", \"user\": \"01\", "
          "\"numemp\": \"001\", \"suc\": \"00\", \"pv\": \"0000\"}",
          StopPoint{"Select ASuc from Caja_ArqueSuc", 1, /*restart=*/false});
  ASSERT_TRUE(run.stopped) << run.answer << run.log;
  EXPECT_FALSE(run.tables_left_open);
  EXPECT_FALSE(run.uncaught);
  EXPECT_EQ(run.answer, "{\"error\": \"No se pudo ejecutar el proceso...\"}");
  const std::string& log = run.log;
  EXPECT_NE(log.find(sql::kServerLostText), std::string::npos) << log;
  EXPECT_TRUE(!std::filesystem::exists(site_->folder() + "/GTemp") ||
              std::filesystem::is_empty(site_->folder() + "/GTemp"));
}

struct QuotationCase {
  const char* name;
  StopPoint stop;
  bool saved;
  const char* after_reconnect;  // the statement that follows the reconnect
  bool rolled_back;             // the transaction is rolled back before the reconnect
  const char* logged;           // in the log when refused
};

// Quotation requests are written in one transaction. Wherever the server restarts, the request
// is saved exactly once: at the open the dataset reconnects; mid-transaction the transaction is
// gone with the connection, and after one reconnect its header shows it was not kept, so it is
// written once more. A server that stays down gives the refusal and leaves nothing.
TEST_F(LostServerTest, QuotationIsSavedOnceOrRefused) {
  const QuotationCase cases[] = {
      {"restart before the first open",
       {"Select * from Ventas_RenSolPr where 1=2", 1, true},
       true,
       "Select * from Ventas_RenSolPr where 1=2",
       false,
       nullptr},
      {"restart before the second line",
       {"Insert into Ventas_RenSolPr () values ()", 2, true},
       true,
       "Select Count(*) from Ventas_SoliPres where SUCod=",
       true,
       nullptr},
      {"restart before the commit",
       {"COMMIT", 1, true},
       true,
       "Select Count(*) from Ventas_SoliPres where SUCod=",
       false,
       nullptr},
      {"down before the second line",
       {"Insert into Ventas_RenSolPr () values ()", 2, false},
       false,
       nullptr,
       true,
       "Solicitud de presupuesto no grabada: no se pudo grabar un renglon; el servidor SQL no "
       "responde"},
  };
  const std::string article = PlainArticle();
  for (const QuotationCase& c : cases) {
    SCOPED_TRACE(c.name);
    const long headers = Count("Select Count(*) from Ventas_SoliPres");
    const long lines = Count("Select Count(*) from Ventas_RenSolPr");
    const double counter = SalesRecord("00", "0001").at("PNUMSLPR").number();
    const RunOutcome run =
        Run(CartRequest("saveSoliPres", kCustomer, {article, article, article}), c.stop);
    ASSERT_TRUE(run.stopped) << run.answer << run.log;
    EXPECT_FALSE(run.tables_left_open);
    EXPECT_FALSE(run.uncaught);
    if (!c.saved) {
      EXPECT_EQ(run.answer, kRefusedQuotation);
      EXPECT_NE(run.log.find(c.logged), std::string::npos) << run.log;
      EXPECT_EQ(Count("Select Count(*) from Ventas_SoliPres"), headers);
      EXPECT_EQ(Count("Select Count(*) from Ventas_RenSolPr"), lines);
      continue;
    }
    ExpectOneReconnect(run, c.after_reconnect, c.rolled_back);
    char number[32];
    std::snprintf(number, sizeof number, "0001%08ld", static_cast<long>(counter) + 1);
    EXPECT_NE(run.answer.find("{\"NumSoli\": \"" + std::string(number) + "\""), std::string::npos)
        << run.answer;
    EXPECT_EQ(Count("Select Count(*) from Ventas_SoliPres"), headers + 1);
    EXPECT_EQ(Count("Select Count(*) from Ventas_RenSolPr"), lines + 3);
    const std::string code = site_
                                 ->QueryValue("Select SUCod from Ventas_SoliPres where SNum='" +
                                              std::string(number) + "'")
                                 .value_or("?");
    EXPECT_EQ(Count("Select Count(*) from Ventas_RenSolPr where RSol='" + code + "'"), 3);
  }
}

}  // namespace
}  // namespace morvento::testing
