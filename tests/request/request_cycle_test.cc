// End-to-end runs of the program on request files against a small installation: the answer
// file byte for byte, the log lines with their date and time masked, the marker files.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <thread>

#include "platform/command.h"
#include "request/installation_helper.h"
#include "xbase/core/text.h"

namespace morvento::testing {
namespace {

using xbase::operator""_cp1252;

// The three customers cover a quote in a name, CR LF in a note, non-ASCII bytes, a backslash, and
// negative and zero balances. They are listed out of code order, so the browse tests show the
// ordering by CliCod.
const std::vector<Customer> kCustomers = {
    {"000003", "Comercial \"La Estrella\"", 100.25, "primera l\xEDnea\r\nsegunda"},
    {"000001",
     "Ferreter\xED"
     "a Ib\xE1\xF1"
     "ez",
     -1500.5, ""},
    {"000002", "Almac\xE9n C:\\Sur", 0, "nota"},
};

// True when every line of the answer file parses as a JSON object once decoded from
// Windows-1252 (an independent parser: Python's).
bool EveryLineIsJson(const Installation& inst, const std::string& answer_file) {
  // Needs python3 on the path; the answer file is passed as argv[1]. newline='' keeps the CR LF so
  // the text is split on exactly that, and every non-empty line must load as a dict. Success
  // requires exit code 0 and output exactly "ok\n".
  const platform::CommandResult r = platform::RunCommand(
      {"python3", "-c",
       "import json,sys\n"
       "for line in open(sys.argv[1], encoding='cp1252', newline='').read().split('\\r\\n'):\n"
       "    if line: assert isinstance(json.loads(line), dict), line\n"
       "print('ok')",
       inst.File(answer_file)});
  return r.exit_code == 0 && r.output == "ok\n";
}

// Runs that get past the SQL start-up need the test server.
#define SKIP_WITHOUT_SQL(inst) \
  if (!(inst).sql_ready()) GTEST_SKIP() << "no test server: MORVENTO_MYSQL_PORT is not set"

class RequestCycleTest : public ::testing::Test {
 protected:
  // Each test gets a fresh installation built from kCustomers, so files and logs never carry over
  // between tests.
  Installation inst_{kCustomers};
};

TEST_F(RequestCycleTest, StartedWithoutArgument) {
  // The regex must match the whole log, so this single line (date, time, then the P1 message) is
  // the only thing written.
  EXPECT_EQ(inst_.RunWithoutArgument(), 0);
  // Before the process settings dates are written mm/dd/yy.
  EXPECT_TRUE(std::regex_match(inst_.Read("Morvento.Log").value(),
                               std::regex(R"(\d\d/\d\d/\d\d \d\d:\d\d:\d\dP1 es Nil\.\r\n)")));
}

struct FixedAnswerCase {
  const char* name;
  const char* request;
  std::string answer;
  std::string log;  // masked
};

// Error answers carry no trailing CR LF, unlike row answers. "Browse" is refused while "browseX"
// and "medavalorXYZ" are accepted elsewhere, so the action is matched case-sensitively and extra
// trailing letters pass.
TEST_F(RequestCycleTest, FixedAnswers) {
  SKIP_WITHOUT_SQL(inst_);
  const FixedAnswerCase cases[] = {
      {"add", R"({"action": "add"})", "{\"error\": \"No se pudo ejecutar el proceso...\"}", ""},
      {"capital B", R"({"action": "Browse"})", "{\"error\": \"Comando no reconocido...\"}", ""},
      {"no action", R"({"user": "07"})", "{\"error\": \"No se pudo ejecutar el proceso...\"}", ""},
      {"not JSON", "garbage", "{\"error\": \"No se pudo ejecutar el proceso...\"}", ""},
      {"unsafe folder",
       R"({"action": "browse", "folder": "..\\..", "table": "Clientes", "fields": ["CCOD"]})",
       "{\"error\": \"No fue posible abrir tabla...\"}",
       "D TError. No fue posible abrir Tabla. ..\\..\\Clientes\r\n"},
      {"missing table",
       R"({"action": "browse", "folder": "Ventas", "table": "NoExiste", "fields": ["CCOD"]})",
       "{\"error\": \"No fue posible abrir tabla...\"}",
       "D TError. No fue posible abrir Tabla.\r\n"},
  };
  for (const FixedAnswerCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case builds its own installation so answers and logs cannot leak between cases. The
    // fixture's inst_ only serves the SQL check.
    Installation inst(kCustomers);
    EXPECT_EQ(inst.Run("pos_req.json", c.request), 0);
    EXPECT_EQ(inst.Read("res_req.json"), c.answer);
    EXPECT_EQ(inst.MaskedLog(), c.log);
  }
}

// Needs no SQL server, because the run stops at the missing CLAVE.CFG, still exiting 0.
TEST_F(RequestCycleTest, ClaveMissing) {
  std::filesystem::remove(inst_.File("CLAVE.CFG"));
  EXPECT_EQ(inst_.Run("pos1.json", R"({"action": "browse"})"), 0);
  EXPECT_EQ(inst_.Read("res1.json"),
            "{\"error\": \"Usuario no habilitado desde el Nodo Principal.\"}");
  EXPECT_EQ(inst_.MaskedLog(), std::string("D TError. No está archivo Clave.Cfg.\r\n"_cp1252));
  EXPECT_FALSE(inst_.Read("Paso0.txt"));  // no drive check took place
}

TEST_F(RequestCycleTest, RequestFileMissing) {
  SKIP_WITHOUT_SQL(inst_);
  EXPECT_EQ(inst_.RunOn("pos_absent.json"), 0);
  EXPECT_EQ(inst_.Read("res_absent.json"),
            "{\"error\": \"No se encuentra el elemento de intercambio...\"}");
  EXPECT_EQ(inst_.MaskedLog(), "D TError. No se encuentra el elemento de intercambio.\r\n");
  // Every marker file expected in these tests ends in the byte 0x1A.
  EXPECT_EQ(inst_.Read("Paso0.txt"), "ok\x1A");
}

// No response path can be derived from a name without "pos", so the request file is left exactly
// as written.
TEST_F(RequestCycleTest, PathWithoutPosIsRefusedAndTheRequestKept) {
  const std::string request = R"({"action": "browse"})";
  EXPECT_EQ(inst_.Run("request.json", request), 0);
  EXPECT_EQ(inst_.Read("request.json"), request);
  EXPECT_NE(inst_.MaskedLog().find("no contiene pos"), std::string::npos);
}

TEST_F(RequestCycleTest, UnreachableTablesAfterTheMappingCommand) {
  // A line both command interpreters run alike (cmd.exe ends the echo with CR LF).
  Installation inst(kCustomers, "echo mapped>mapped.txt");
  // Both marker files read "No": the tables were missing before the mapping command and still
  // missing after it. ErrConect.txt records the command that ran.
  inst.RemoveFacturas();
  EXPECT_EQ(inst.Run("pos1.json", R"({"action": "browse"})"), 0);
  EXPECT_EQ(
      inst.Read("res1.json"),
      std::string("{\"error\": \"No se encuentra la unidad o la ruta es inválida...\"}"_cp1252));
  EXPECT_EQ(inst.Read("Paso0.txt"), "No\x1A");
  EXPECT_EQ(inst.Read("ErrConect.txt"), "echo mapped>mapped.txt\x1A");
  const std::string mapped = inst.Read("mapped.txt").value_or("");
  // If mapped.txt is absent or holds only line breaks, find_last_not_of returns npos, npos + 1
  // wraps to 0, and the comparison sees "".
  EXPECT_EQ(mapped.substr(0, mapped.find_last_not_of("\r\n") + 1), "mapped")
      << "the command ran before the retry";
  EXPECT_EQ(inst.Read("Paso1.txt"), "No\x1A");
  const std::string log = inst.MaskedLog();
  EXPECT_NE(log.find("no esta disponible\r\n"), std::string::npos);
  EXPECT_NE(log.find("D T No se encuentra la unidad o la ruta es inv\xE1lida...\r\n"),
            std::string::npos);
  // USERPATH is the upper-cased base folder, as the business system keeps it.
  EXPECT_EQ(inst.Read("ErrNameF.txt"), xbase::Upper(inst.base()) + "\\Ventas\\Facturas.DBF");
}

TEST_F(RequestCycleTest, MappingCommandThatMakesTheTablesReachable) {
  // The command runs in the working folder and brings the table back.
  Installation inst(kCustomers, "mv datos/Ventas/FACTURAS.bak datos/Ventas/FACTURAS.DBF");
  // Skipped only after construction. The table is then moved away so that the first check fails
  // and the command's mv brings it back, after which Paso1 reads "ok".
  SKIP_WITHOUT_SQL(inst);
  std::filesystem::rename(inst.base() + "/Ventas/FACTURAS.DBF",
                          inst.base() + "/Ventas/FACTURAS.bak");
  EXPECT_EQ(inst.Run("pos1.json", R"({"action": "add"})"), 0);
  // The usual "add" error shows the run went on past the retry.
  EXPECT_EQ(inst.Read("res1.json"), "{\"error\": \"No se pudo ejecutar el proceso...\"}");
  EXPECT_EQ(inst.Read("Paso0.txt"), "No\x1A");
  EXPECT_EQ(inst.Read("Paso1.txt"), "ok\x1A");
}

TEST_F(RequestCycleTest, BrowseRows) {
  SKIP_WITHOUT_SQL(inst_);
  // "null" becomes an empty column named Col03 (its position), and "@COBSE" is written under the
  // key COBSE as encoded text. In the expected rows, text is padded to its field width, numbers
  // have two decimals, and quotes and backslashes are escaped.
  const std::string request = R"({"action": "browseX", "folder": "VENTAS", "table": "clientes",)"
                              R"( "orden": "CliCod", "fields": ["CCOD", "CRASO", "null", "@COBSE",)"
                              R"( "CSALDO", "CALTA", "CACTIVO"]})";
  ASSERT_EQ(inst_.Run("pos2.json", request), 0);
  const std::string expected =
      "{\"CCOD\": \"000001\", \"CRASO\": \"Ferreter\xED"
      "a Ib\xE1\xF1"
      "ez             \", "
      "\"Col03\": \"\", \"COBSE\": \"\", \"CSALDO\": -1500.50, \"CALTA\": \"07/03/2024\", "
      "\"CACTIVO\": true}\r\n"
      "{\"CCOD\": \"000002\", \"CRASO\": \"Almac\xE9n C:\\\\Sur                \", "
      "\"Col03\": \"\", \"COBSE\": \"bm90YQ==\", \"CSALDO\": 0.00, \"CALTA\": \"07/03/2024\", "
      "\"CACTIVO\": true}\r\n"
      "{\"CCOD\": \"000003\", \"CRASO\": \"Comercial \\\"La Estrella\\\"       \", "
      "\"Col03\": \"\", \"COBSE\": \"cHJpbWVyYSBs7W5lYQ0Kc2VndW5kYQ==\", \"CSALDO\": 100.25, "
      "\"CALTA\": \"07/03/2024\", \"CACTIVO\": true}\r\n";
  EXPECT_EQ(inst_.Read("res2.json"), expected);
  EXPECT_TRUE(EveryLineIsJson(inst_, "res2.json"));
  EXPECT_EQ(inst_.MaskedLog(), "");
}

TEST_F(RequestCycleTest, BrowseFilterNaturalOrderAndNoMatch) {
  SKIP_WITHOUT_SQL(inst_);
  ASSERT_EQ(
      inst_.Run("pos3.json", R"({"action": "browse", "folder": "Ventas", "table": "Clientes",)"
                             R"( "orden": "Nil", "fields": ["CCOD"], "filter": "CSALDO >= 0"})"),
      0);
  // orden "Nil" keeps record order, 000003 before 000002. 000001 is dropped by its -1500.5
  // balance.
  EXPECT_EQ(inst_.Read("res3.json"), "{\"CCOD\": \"000003\"}\r\n{\"CCOD\": \"000002\"}\r\n");
  ASSERT_EQ(
      inst_.Run("pos4.json", R"({"action": "browse", "folder": "Ventas", "table": "Clientes",)"
                             R"( "fields": ["CCOD"], "filter": "CCOD = 'X'"})"),
      0);
  // No matching row gives an empty file, not an empty JSON array.
  EXPECT_EQ(inst_.Read("res4.json"), "");  // zero bytes
}

TEST_F(RequestCycleTest, BrowseRowErrorKeepsFinishedRows) {
  SKIP_WITHOUT_SQL(inst_);
  ASSERT_EQ(
      inst_.Run("pos5.json", R"({"action": "browse", "folder": "Ventas", "table": "Clientes",)"
                             R"( "orden": "CliCod", "fields": ["CCOD", "NOFIELD"]})"),
      0);
  // The bad field fails on the first row, so there are no finished rows to keep, and the log line
  // is written once.
  EXPECT_EQ(inst_.Read("res5.json"), "");
  EXPECT_EQ(inst_.MaskedLog(), "D TError al Generar JSon por Fila.\r\n");
}

TEST_F(RequestCycleTest, BrowseWithMeDaValorE) {
  SKIP_WITHOUT_SQL(inst_);
  ASSERT_EQ(
      inst_.Run(
          "pos6.json",
          R"({"action": "browse", "folder": "Ventas", "table": "Clientes", "orden": "CliCod",)"
          R"( "filter": "CCOD = '000002'", "fields": ["CCOD",)"
          R"j( "MeDaValorE('Clientes', 'CliCod', 'CRASO', CLIENTES->CCOD, 30)",)j"
          R"j( "MeDaValorE('Clientes', 'CliCod', 'CRASO', '000003', 30)"]})j"),
      0);
  // The key of such an entry is the text between its first "->" and the next comma.
  EXPECT_EQ(inst_.Read("res6.json"),
            "{\"CCOD\": \"000002\", \"CCOD\": \"Almac\xE9n C:\\\\Sur                \", "
            "\"MeDaValorE('Clientes'\": \"Comercial \\\"La Estrella\\\"       \"}\r\n");
}

TEST_F(RequestCycleTest, ValueLookup) {
  SKIP_WITHOUT_SQL(inst_);
  ASSERT_EQ(inst_.Run("pos7.json",
                      R"({"action": "medavalorXYZ", "folder": "Ventas", "table": "Clientes",)"
                      R"( "orden": "CliCod", "find": "000003", "lon": null,)"
                      R"( "fields": ["CRASO", "CSALDO", "CALTA", "CACTIVO"]})"),
            0);
  // Lookup answers use " : " and commas without a following space, and text values are trimmed,
  // unlike browse rows.
  EXPECT_EQ(inst_.Read("res7.json"),
            "{\"CRASO\" : \"Comercial \\\"La Estrella\\\"\",\"CSALDO\" : 100.25,"
            "\"CALTA\" : \"07/03/2024\",\"CACTIVO\" : true}\r\n");
  EXPECT_TRUE(EveryLineIsJson(inst_, "res7.json"));
  // Not found: a text of `lon` blanks (trimmed away), the length for numbers, false.
  ASSERT_EQ(
      inst_.Run("pos8.json", R"({"action": "medavalor", "folder": "Ventas", "table": "Clientes",)"
                             R"( "orden": "CliCod", "find": "999999", "lon": 30,)"
                             R"( "fields": ["CRASO", "CSALDO", "CACTIVO"]})"),
      0);
  // CSALDO not found gives lon as a number: lon 30 yields 30.00.
  EXPECT_EQ(inst_.Read("res8.json"),
            "{\"CRASO\" : \"\",\"CSALDO\" : 30.00,\"CACTIVO\" : false}\r\n");
  ASSERT_EQ(inst_.Run("pos9.json", R"({"action": "medavalor", "folder": "Ventas",)"
                                   R"( "table": "Clientes", "orden": "CliCod", "find": "1",)"
                                   R"( "lon": null, "fields": []})"),
            0);
  // An empty fields list gives a bare {} line.
  EXPECT_EQ(inst_.Read("res9.json"), "{}\r\n");
}

TEST_F(RequestCycleTest, UncaughtErrorWritesTheReportAndLeavesTheAnswerEmpty) {
  SKIP_WITHOUT_SQL(inst_);
  // `find` is missing: the lookup raises, and nothing guards it.
  EXPECT_EQ(inst_.Run("pos10.json", R"({"action": "medavalor", "folder": "Ventas",)"
                                    R"( "table": "Clientes", "orden": "CliCod", "lon": null,)"
                                    R"( "fields": ["CRASO"]})"),
            1);
  EXPECT_EQ(inst_.Read("res10.json"), "");
  const std::string report = inst_.Read("Error.log").value_or("");
  EXPECT_NE(report.find("Structure Member does not exist"), std::string::npos);
  EXPECT_NE(report.find("MEDAVALOR"), std::string::npos);
}

TEST_F(RequestCycleTest, ConcurrentRunsAnswerAndLogWhole) {
  SKIP_WITHOUT_SQL(inst_);
  constexpr int kRuns = 8;
  std::vector<std::thread> runs;
  for (int i = 0; i < kRuns; ++i) {
    // i is captured by value, so each thread uses its own request and answer file names on the
    // shared installation.
    runs.emplace_back([this, i] {
      // The filter names a missing field for odd runs, so that every other run logs a line.
      const std::string field = i % 2 == 0 ? "CCOD" : "NOFIELD";
      inst_.Run(
          "pos_c" + std::to_string(i) + ".json",
          R"({"action": "browse", "folder": "Ventas", "table": "Clientes", "orden": "CliCod",)"
          R"( "fields": [")" +
              field + R"("]})");
    });
  }
  for (std::thread& t : runs) t.join();
  for (int i = 0; i < kRuns; i += 2) {
    EXPECT_EQ(inst_.Read("res_c" + std::to_string(i) + ".json"),
              "{\"CCOD\": \"000001\"}\r\n{\"CCOD\": \"000002\"}\r\n{\"CCOD\": \"000003\"}\r\n");
  }
  std::string expected_log;
  for (int i = 1; i < kRuns; i += 2) expected_log += "D TError al Generar JSon por Fila.\r\n";
  // Four odd runs means exactly four whole log lines, with none interleaved or lost.
  EXPECT_EQ(inst_.MaskedLog(), expected_log);
}

// Two lines joined by CR LF, with no trailing break; Error.txt must hold exactly this.
const std::string kNoConnection =
    "No se puede conectar al Servidor de Datos.\r\nComun\xEDquese con el Administrador del "
    "Sistema.";

TEST_F(RequestCycleTest, AnUnreachableSqlServerEndsTheRunWithErrorTxtAndNoAnswer) {
  // Needs no reachable server, so it is not skipped. The run still exits 0.
  inst_.PointSqlAtUnreachableServer();
  EXPECT_EQ(
      inst_.Run("pos1.json", R"({"action": "browse", "folder": "Ventas", "table": "Clientes",)"
                             R"( "fields": ["CCOD"]})"),
      0);
  EXPECT_EQ(inst_.Read("res1.json"), "");
  EXPECT_EQ(inst_.Read("Error.txt"), kNoConnection);
  EXPECT_EQ(inst_.Read("Paso0.txt"), "ok\x1A");  // the tables were reached before
  EXPECT_EQ(inst_.MaskedLog(), "");
}

TEST_F(RequestCycleTest, ADatabaseThatCannotBeSelectedEndsTheRunToo) {
  SKIP_WITHOUT_SQL(inst_);
  // RunSql reports success; once the database is dropped, the run ends the same way as with an
  // unreachable server.
  ASSERT_TRUE(inst_.RunSql("DROP DATABASE " + inst_.database()));
  EXPECT_EQ(inst_.Run("pos1.json", R"({"action": "medavalor", "folder": "Ventas",)"
                                   R"( "table": "Clientes", "orden": "CliCod", "find": "000001",)"
                                   R"( "lon": null, "fields": ["CCOD"]})"),
            0);
  EXPECT_EQ(inst_.Read("res1.json"), "");
  EXPECT_EQ(inst_.Read("Error.txt"), kNoConnection);
}

}  // namespace
}  // namespace morvento::testing
