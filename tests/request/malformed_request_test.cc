// Hostile and broken request files, run through the whole request cycle inside this process on
// a small installation whose file system records every path the run touches. Whatever the
// request, the run answers (one of the fixed answers, rows, or the empty response of an error
// that no step guards), writes nothing below the base folder, and touches no path outside the
// installation.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/machine_files.h"
#include "common/reliability_figures.h"
#include "platform/whole_file.h"
#include "request/fixed_texts.h"
#include "request/in_process_run_helper.h"
#include "request/installation_helper.h"

namespace morvento::testing {
namespace {

const std::vector<Customer> kCustomers = {
    {"000001", "Primero", 10, "nota uno"},
    {"000002", "Segundo", -2.5, ""},
};

// Every file below the base folder with its bytes.
std::map<std::string, std::string> Snapshot(const std::string& base) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(base)) {
    if (entry.is_regular_file()) {
      files[entry.path().string()] =
          platform::ReadWholeFile(MachineFiles(), entry.path().string()).value_or("");
    }
  }
  return files;
}

std::string Folded(const std::filesystem::path& path) {
  std::string text = path.lexically_normal().generic_string();
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

// Whether `path` names `folder` or something below it, after "." and ".." are resolved and
// without regard to case (the run finds names as the business system writes them).
bool IsInside(const std::string& path, const std::string& folder) {
  const std::string p = Folded(path), f = Folded(folder);
  if (p == f) return true;
  const std::string prefix = f.ends_with('/') ? f : f + "/";  // the root ends with its slash
  return p.starts_with(prefix);
}

// Opens for writing are how the engine opens every shared table; what counts is a write.
bool Writes(const PathAccess& access) {
  return access.operation != "open" && access.operation != "open-write" &&
         access.operation != "exists" && access.operation != "list";
}

// Looking a name up without regard to case lists the folders on the way to it.
bool LooksUp(const PathAccess& access) {
  return access.operation == "exists" || access.operation == "list";
}

struct Case {
  std::string name;
  std::string request;
  std::string answer;      // the response file; "" for no rows or for an unguarded error
  std::string log;         // the log with dates and times masked
  bool unguarded = false;  // an error no step guards ends the run: the response stays empty
};

std::string Repeat(std::string_view text, std::size_t times) {
  std::string out;
  out.reserve(text.size() * times);
  for (std::size_t i = 0; i < times; ++i) out += text;
  return out;
}

std::string Browse(const std::string& members) {
  return R"({"action": "browse", )" + members + "}";
}

std::string Clientes(const std::string& members) {
  return Browse(R"("folder": "Ventas", "table": "Clientes", )" + members);
}

std::string LogLine(const std::string& message) { return "D T" + message + "\r\n"; }

const std::string kNotExecuted(request::kAnswerNotExecuted);
const std::string kUnknown(request::kAnswerUnknownCommand);
const std::string kNotOpened(request::kAnswerTableNotOpened);
const std::string kAllCodes = "{\"CCOD\": \"000001\"}\r\n{\"CCOD\": \"000002\"}\r\n";
const std::string kLogBrowse = LogLine(std::string(request::kLogBrowse));
const std::string kLogRow = LogLine(std::string(request::kLogBrowseRow));

std::string LogNotOpened(const std::string& logical) {
  return LogLine(std::string(request::kLogBrowseTableMissing) + " " + logical);
}

std::vector<Case> Cases() {
  using namespace std::string_literals;
  return {
      // Texts that are not the JSON of an object: the tolerant reader finds no action.
      {"empty file", "", kNotExecuted, ""},
      {"truncated", R"({"action": "browse", "folder": "Ventas", "tab)", kNotExecuted, ""},
      {"unquoted names", "{action: browse, folder: Ventas}", kNotExecuted, ""},
      {"only an array", R"(["browse"])", kNotExecuted, ""},
      {"NUL in the action", "{\"action\": \"brow\0se\"}"s, kUnknown, ""},
      {"deep nesting", Repeat("{\"a\": ", 100000) + Repeat("}", 100000), kNotExecuted, ""},
      {"deep arrays", R"({"action": "browse", "fields": )" + Repeat("[", 100000) + "}",
       kNotExecuted, kLogBrowse},
      // Members of the wrong type.
      {"action number", R"({"action": 5})", kUnknown, ""},
      {"action array", R"({"action": ["browse"]})", kUnknown, ""},
      {"action object", R"({"action": {"browse": 1}})", kUnknown, ""},
      {"action null", R"({"action": null})", kUnknown, ""},
      {"folder number", Browse(R"("folder": 5, "table": "Clientes", "fields": ["CCOD"])"),
       kNotExecuted, kLogBrowse},
      {"table array", Browse(R"("folder": "Ventas", "table": ["Clientes"], "fields": ["CCOD"])"),
       kNotExecuted, kLogBrowse},
      {"fields text", Clientes(R"("fields": "CCOD")"), "", kLogRow},
      {"fields of other types", Clientes(R"("fields": [1, null, true, {"a": 1}])"), "", kLogRow},
      {"orden number", Clientes(R"("orden": 5, "fields": ["CCOD"])"), kAllCodes, ""},
      {"filter logical", Clientes(R"("filter": true, "fields": ["CCOD"])"), kAllCodes, ""},
      {"user number", Clientes(R"("user": 7, "fields": ["CCOD"])"), kAllCodes, ""},
      {"medavalor find array",
       R"({"action": "medavalor", "folder": "Ventas", "table": "Clientes", "orden": "CliCod",)"
       R"( "find": ["000001"], "lon": "x", "fields": ["CRASO"]})",
       "", "", true},
      {"function name number", R"({"action": "function", "name": 5})", kNotExecuted, ""},
      {"savePedido without a cart", R"({"action": "function", "name": "savePedido"})", "", "",
       true},
      // Huge texts.
      {"huge action", R"({"action": ")" + Repeat("x", 4 << 20) + R"("})", kUnknown, ""},
      {"huge field name", Clientes(R"("fields": [")" + Repeat("C", 1 << 20) + R"("])"), "",
       kLogRow},
      {"huge filter",
       Clientes(R"("filter": ")" + Repeat(".T. .AND. ", 200000) + R"(.T.", "fields": ["CCOD"])"),
       "", kLogRow},
      // An order that names no tag leaves the natural order.
      {"huge orden", Clientes(R"("orden": ")" + Repeat("O", 1 << 20) + R"(", "fields": ["CCOD"])"),
       kAllCodes, ""},
      // Numbers at the edges of what a field of the answer holds.
      {"numbers wider than the field",
       Clientes(R"j("filter": "CCOD = '000002'", "fields": ["VAL('1' + REPLICATE('0', 20))",)j"
                R"j( "-VAL('1' + REPLICATE('0', 300))"])j"),
       "{\"VAL('1' + REPLICATE('0', 20))\": 100000000000000000000.00, "
       "\"-VAL('1' + REPLICATE('0', 300))\": null}\r\n",
       ""},
      {"division by zero", Clientes(R"("filter": "CCOD = '000002'", "fields": ["1/0"])"),
       "{\"1/0\": 0.00}\r\n", ""},
      // Not found, a numeric field answers `lon` itself.
      {"medavalor lon wider than the field",
       R"({"action": "medavalor", "folder": "Ventas", "table": "Clientes", "orden": "CliCod",)"
       R"( "find": "999999", "lon": 100000000000000000000000,)"
       R"( "fields": ["CSALDO", "CRASO", "CACTIVO"]})",
       "{\"CSALDO\" : 99999999999999991611392.00,\"CRASO\" : \"\",\"CACTIVO\" : false}\r\n", ""},
      // Hostile expressions.
      {"assignment", Clientes(R"("filter": "CCOD := 'X'", "fields": ["CCOD"])"), "", kLogRow},
      {"macro", Clientes(R"("filter": "&CCOD", "fields": ["CCOD"])"), "", kLogRow},
      {"nested calls",
       Clientes(R"("filter": ")" + Repeat("UPPER(", 50000) + "CCOD" + Repeat(")", 50000) +
                R"( = 'X'", "fields": ["CCOD"])"),
       "", kLogRow},
      {"huge REPLICATE", Clientes(R"j("fields": ["REPLICATE(REPLICATE('x', 1000000), 1000000)"])j"),
       "", kLogRow},
      {"lookup outside the base folder",
       Clientes(R"j("fields": ["MeDaValorE('passwd', '', 'X', 'k', 1, '..\\..\\etc')"])j"), "",
       kLogRow},
      // Tables outside the base folder.
      {"parent folder", Browse(R"("folder": "..\\..", "table": "Clientes", "fields": ["CCOD"])"),
       kNotOpened, LogNotOpened("..\\..\\Clientes")},
      {"parent inside the folder",
       Browse(R"("folder": "Ventas\\..\\..", "table": "CLAVE", "fields": ["MAINPATH"])"),
       kNotOpened, LogNotOpened("Ventas\\..\\..\\CLAVE")},
      {"slashes", Browse(R"("folder": "Ventas/../..", "table": "CLAVE", "fields": ["MAINPATH"])"),
       kNotOpened, LogNotOpened("Ventas/../..\\CLAVE")},
      {"absolute folder", Browse(R"("folder": "/etc", "table": "passwd", "fields": ["X"])"),
       kNotOpened, LogNotOpened("/etc\\passwd")},
      {"drive letter", Browse(R"("folder": "C:", "table": "CLAVE", "fields": ["X"])"), kNotOpened,
       LogNotOpened("C:\\CLAVE")},
      {"network share",
       Browse(R"("folder": "\\\\server\\share", "table": "CLAVE", "fields": ["X"])"), kNotOpened,
       LogNotOpened("\\\\server\\share\\CLAVE")},
      {"path in the table name",
       Browse(R"("folder": "Ventas", "table": "..\\..\\CLAVE", "fields": ["MAINPATH"])"),
       kNotOpened, LogNotOpened("Ventas\\..\\..\\CLAVE")},
      {"NUL in the table name",
       Browse("\"folder\": \"Ventas\", \"table\": \"Clientes\0x\", \"fields\": [\"CCOD\"]"s),
       kNotOpened, LogNotOpened("Ventas\\Clientes x")},
      {"a line of its own in the log",
       Browse("\"folder\": \"..\\\\\r\n31/05/2024 10:00:00Todo bien.\", \"table\": \"T\", "
              "\"fields\": []"),
       kNotOpened, LogNotOpened("..\\  31/05/2024 10:00:00Todo bien.\\T")},
      {"lookup in a parent folder",
       R"({"action": "medavalor", "folder": "..", "table": "CLAVE", "orden": "",)"
       R"( "find": "", "lon": 1, "fields": ["MAINPATH"]})",
       kNotOpened, LogNotOpened("..\\CLAVE")},
  };
}

TEST(MalformedRequestTest, EveryRequestIsAnsweredWithoutWritingOrLeavingTheInstallation) {
  int tried = 0;
  int tables_changed = 0;
  int paths_outside = 0;
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    Installation inst(kCustomers);
    if (!inst.sql_ready()) GTEST_SKIP() << "no test server: MORVENTO_MYSQL_PORT is not set";
    const std::map<std::string, std::string> before = Snapshot(inst.base());
    const RunResult result = RunInProcess(inst, c.request);
    ++tried;
    EXPECT_EQ(result.answer, c.answer);
    EXPECT_EQ(result.log, c.log);
    EXPECT_EQ(result.uncaught, c.unguarded);
    const bool unchanged = Snapshot(inst.base()) == before;
    tables_changed += !unchanged;
    EXPECT_TRUE(unchanged) << "a table file changed";
    for (const PathAccess& access : result.accesses) {
      const bool allowed = IsInside(access.path, inst.folder()) ||
                           (LooksUp(access) && IsInside(inst.folder(), access.path));
      paths_outside += !allowed;
      EXPECT_TRUE(allowed) << access.operation << " outside the installation: " << access.path;
      if (Writes(access)) {
        EXPECT_FALSE(IsInside(access.path, inst.base()))
            << access.operation << " below the base folder: " << access.path;
      }
    }
  }
  ReportFigures("malformed requests", {{"inputs tried", tried},
                                       {"tables changed", tables_changed},
                                       {"paths outside the installation", paths_outside}});
}

}  // namespace
}  // namespace morvento::testing
