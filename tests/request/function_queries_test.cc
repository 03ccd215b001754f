// End-to-end runs of the dashboard queries of the `function` action (staff balances, sales
// ranking, sales and collections by branch) on the demo installation. Every expected answer
// is computed here from the tables themselves, by plain loops over their records, and the
// program's answer must equal it byte for byte; every answer line must parse as JSON, and no
// temporary table may stay behind in GTemp.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <thread>

#include "request/demo_installation_helper.h"
#include "tables/temp_names.h"
#include "xbase/core/date.h"
#include "xbase/core/number_format.h"
#include "xbase/core/text.h"

namespace morvento::testing {
namespace {

using Record = std::map<std::string, xbase::Value>;
using xbase::Date;

// ---- The test's own reading of the rules ------------------------------------------------

std::string Text(const Record& r, const char* field) { return r.at(field).text(); }
// These accessors use at(), so a field the record lacks throws instead of adding an empty value.
double Number(const Record& r, const char* field) { return r.at(field).number(); }
// Gives the day as Dtos text (yyyymmdd), so days order correctly as plain strings.
std::string Day(const Record& r, const char* field) { return xbase::Dtos(r.at(field).date()); }
// rfind with start position 0 can only match at the beginning, so this is a prefix test.
bool Begins(const std::string& text, const std::string& start) { return text.rfind(start, 0) == 0; }
// Removes leading and trailing spaces only. An all-space text becomes empty, because
// find_first_not_of gives npos and min limits the erase to the whole string.
std::string Trim(std::string s) {
  s.erase(0, std::min(s.find_first_not_of(' '), s.size()));
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

// A JSON string's content: quotes and backslashes escaped (the demo texts hold no control
// bytes).
std::string Escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

// Three decimals, with negative zero shown as "0.000": -0.0004 prints "-0.000" and becomes
// "0.000".
std::string Fixed3(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.3f", value);
  const std::string text = buffer;
  return text == "-0.000" ? "0.000" : text;
}

// Rounds the running sum half away from zero to three decimals after every addition, not once at
// the end.
void AddRounded(double& amount, double addend) {
  amount = xbase::RoundHalfAway(amount + addend, 3);
}

// Who asks: the branch and point of sale of the request.
struct Viewer {
  std::string suc, pv;
  // Branch "00" sees every branch; any other branch sees the branch codes that begin with its own
  // code.
  bool SeesBranch(const std::string& branch) const { return suc == "00" || Begins(branch, suc); }
  // Point "5120" sees every point, "0000" sees every point except "5120", and any other point sees
  // only itself.
  bool SeesPoint(const std::string& point) const {
    return pv == "5120" || (pv == "0000" && point != "5120") || point == pv;
  }
};

struct Range {
  std::string from, to;  // yyyy-mm-dd
  std::string first() const { return xbase::ReplaceAll(from, "-", ""); }
  std::string last() const { return xbase::ReplaceAll(to, "-", ""); }
  // Both ends are included; days compare as yyyymmdd text.
  bool HasDay(const std::string& day) const { return day >= first() && day <= last(); }
  // A parte of the range: its date part inside it, from the first day's parte "0".
  bool HasParte(const std::string& parte) const {
    // The lower bound is the first day followed by "0", so the bare day alone is below it. The
    // upper bound compares only the first 8 characters, so every parte of the last day is in
    // range.
    return parte >= first() + "0" && parte.substr(0, 8) <= last();
  }
};

// One DemoInstallation serves every test: it is created before the first and deleted after the
// last. Each test is skipped without an SQL server.
class FunctionQueriesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { demo_ = new DemoInstallation(); }
  static void TearDownTestSuite() {
    delete demo_;
    demo_ = nullptr;
  }
  void SetUp() override {
    if (!demo_->sql_ready()) GTEST_SKIP() << "no test server: MORVENTO_MYSQL_PORT is not set";
  }

  // Each DBF is read on first use and then served from a cache that lasts for the whole process.
  static const std::vector<Record>& Table(const std::string& relative) {
    static std::map<std::string, std::vector<Record>> cache;
    auto it = cache.find(relative);
    if (it == cache.end())
      it = cache.emplace(relative, ReadRecords(demo_->DataFile(relative))).first;
    return it->second;
  }

  // "desde" carries a time part and "hasta" only the day, and both are left out when range is
  // null.
  static std::string Request(const std::string& name, const Viewer& v, const Range* range) {
    std::string text = "{\"action\": \"function\", \"name\": \"" + name + "\", ";
    if (range != nullptr) {
      text += "\"desde\": \"" + range->from + "T00:00:00Z\", \"hasta\": \"" + range->to + "\", ";
    }
    return text + "\"user\": \"01\", \"numemp\": \"001\", \"suc\": \"" + v.suc + "\", \"pv\": \"" +
           v.pv + "\"}";
  }

  // Runs one request; the answer file must parse line by line and GTemp must be empty.
  static std::string Ask(const std::string& request) {
    // Names q1, q2 and so on come from a static counter, so every call writes new files. A missing
    // answer reads as "(no answer file)", which then shows in the failed comparison.
    static int number = 0;
    const std::string name = "q" + std::to_string(++number);
    EXPECT_EQ(demo_->Run("pos_" + name + ".json", request), 0) << request;
    const std::string answer = demo_->Read("res_" + name + ".json").value_or("(no answer file)");
    EXPECT_TRUE(EveryLineIsJson(demo_->File("res_" + name + ".json"))) << answer;
    EXPECT_TRUE(demo_->TempFiles().empty());
    return answer;
  }

  // ---- Expected answers ----

  static std::string ExpectedBalances(const Viewer& v) {
    // Employees are sorted by name, stably, so equal names keep record order. Employees of point
    // 5120 are dropped unless the viewer is 5120. The balance is the first SALDOPV row of that
    // employee for exactly the viewer's branch and point, and a zero or missing balance drops the
    // employee. The code is the first 7 characters of the untrimmed name.
    std::vector<Record> employees = Table("Personal/EMPLEADO.DBF");
    std::stable_sort(employees.begin(), employees.end(), [](const Record& a, const Record& b) {
      return Text(a, "PNOM") < Text(b, "PNOM");
    });
    std::string entries;
    for (const Record& e : employees) {
      if (Text(e, "PPV") == "5120" && v.pv != "5120") continue;
      double balance = 0;
      for (const Record& s : RecordsWith("Personal/SALDOPV.DBF", "SEMP", Text(e, "PCOD"))) {
        if (Text(s, "SSUC") == v.suc && Text(s, "SPV") == v.pv) {
          balance = Number(s, "SSALDO");
          break;
        }
      }
      if (balance == 0) continue;
      if (!entries.empty()) entries += ",";
      entries += "{\"Codigo\": \"" + Escaped(Text(e, "PNOM").substr(0, 7)) +
                 "\", \"Descripcion\": \"" + Escaped(Trim(Text(e, "PNOM"))) +
                 "\", \"Saldo\": " + Fixed3(balance) + "}";
    }
    // The answer must match byte for byte, including the space before the colon after "Personal",
    // the " }" and the CRLF.
    return "{\"result\": \"ok\", \"Personal\" : [" + entries + "] }\r\n";
  }

  // first_seen is the map's size right after insertion, so the first code met gets 1.
  struct Ranked {
    std::string code, name;
    double quantity = 0, amount = 0;
    std::size_t first_seen = 0;
  };

  // The records of a table by the text of one field, in record order.
  static const std::vector<Record>& RecordsWith(const std::string& table, const char* field,
                                                const std::string& value) {
    // Groups a table's records by the text of one field, once per table and field. Values without
    // records share one empty list.
    static std::map<std::string, std::map<std::string, std::vector<Record>>> cache;
    std::map<std::string, std::vector<Record>>& by_value = cache[table + "/" + field];
    if (by_value.empty()) {
      for (const Record& r : Table(table)) by_value[Text(r, field)].push_back(r);
    }
    static const std::vector<Record> kNone;
    const auto it = by_value.find(value);
    return it == by_value.end() ? kNone : it->second;
  }

  static std::string NameOf(const char* table, const char* code_field, const char* name_field,
                            const std::string& code) {
    // The name comes from the first record with that code; it is empty when there is none.
    const std::vector<Record>& found = RecordsWith(table, code_field, code);
    return found.empty() ? "" : Text(found.front(), name_field);
  }

  // The documents of a range in date order (and record order within a day).
  static std::vector<Record> DocumentsOf(const Range& range) {
    std::vector<Record> docs;
    for (const Record& f : Table("Ventas/FACTURAS.DBF")) {
      if (range.HasDay(Day(f, "FFECHA"))) docs.push_back(f);
    }
    // The sort is stable, so documents of one day stay in record order.
    std::stable_sort(docs.begin(), docs.end(), [](const Record& a, const Record& b) {
      return Day(a, "FFECHA") < Day(b, "FFECHA");
    });
    return docs;
  }

  // The ten largest amounts; equal amounts in the order of the descending tag: the one met
  // last first.
  static std::vector<Ranked> TopTen(std::map<std::string, Ranked> all) {
    // Sorted by amount, largest first; ties put the larger first_seen first. Two articles at
    // 100.000 first seen 3rd and 5th are listed 5th, then 3rd. Only the first ten remain.
    std::vector<Ranked> list;
    for (auto& [code, r] : all) list.push_back(r);
    std::sort(list.begin(), list.end(), [](const Ranked& a, const Ranked& b) {
      return a.amount != b.amount ? a.amount > b.amount : a.first_seen > b.first_seen;
    });
    if (list.size() > 10) list.resize(10);
    return list;
  }

  // Skips documents whose FSTATE starts with "N" or whose FCOMPRO starts with "RE". It also skips
  // those whose branch (first two characters of FCOD) or point (first four of FNUM) the viewer
  // cannot see. Documents whose FCOMPRO starts with "NC" count negative, for both customers and
  // articles.
  static std::string ExpectedRanking(const Viewer& v, const Range& range) {
    std::map<std::string, Ranked> customers, articles;
    for (const Record& f : DocumentsOf(range)) {
      const std::string code = Text(f, "FCOD");
      if (Begins(Text(f, "FSTATE"), "N") || Begins(Text(f, "FCOMPRO"), "RE")) continue;
      if (!v.SeesBranch(code.substr(0, 2)) || !v.SeesPoint(Text(f, "FNUM").substr(0, 4))) continue;
      const double sign = Begins(Text(f, "FCOMPRO"), "NC") ? -1 : 1;
      Ranked& c = customers[Text(f, "FCLI")];
      if (c.code.empty()) {
        c = {Text(f, "FCLI"), NameOf("Ventas/CLIENTES.DBF", "CCOD", "CRASO", Text(f, "FCLI")), 0, 0,
             customers.size()};
      }
      AddRounded(c.amount, Number(f, "FTOTAL") * sign);
      for (const Record& l : RecordsWith("Ventas/RENFAC.DBF", "RFAC", code)) {
        const std::string article = Trim(Text(l, "RPRO"));
        // Only 7-character article codes count, and not those starting with REC, BON or DES.
        if (article.size() != 7 || Begins(article, "REC") || Begins(article, "BON") ||
            Begins(article, "DES")) {
          continue;
        }
        Ranked& a = articles[article];
        if (a.code.empty()) {
          a = {article, NameOf("Stock/ARTICULO.DBF", "ACOD", "ADES", article), 0, 0,
               articles.size()};
        }
        // On documents of type A, RIVA is added to the unit price. With RPRE 100, RIVA 21 and RCAN
        // 2, the amount is 242 on type A and 200 on any other type.
        const double unit =
            Number(l, "RPRE") + (Begins(Text(f, "FTIPO"), "A") ? Number(l, "RIVA") : 0);
        AddRounded(a.quantity, Number(l, "RCAN") * sign);
        AddRounded(a.amount, unit * Number(l, "RCAN") * sign);
      }
    }
    // The fixed texts, including " ,\"Clientes\"" with its space before the comma, must match the
    // program's answer byte for byte.
    std::string text = "{\"result\": \"ok\", \"Articulos\" : [";
    std::string list;
    for (const Ranked& a : TopTen(articles)) {
      list += (list.empty() ? "" : ",") + std::string("{\"Codigo\": \"") + Escaped(a.code) +
              "\", \"Descripcion\": \"" + Escaped(Trim(a.name)) +
              "\", \"Cantidad\": " + Fixed3(a.quantity) + ", \"Monto\": " + Fixed3(a.amount) + "}";
    }
    text += list + "] ,\"Clientes\" : [";
    list.clear();
    for (const Ranked& c : TopTen(customers)) {
      list += (list.empty() ? "" : ",") + std::string("{\"Codigo\": \"") + Escaped(c.code) +
              "\", \"RazonSocial\": \"" + Escaped(Trim(c.name)) +
              "\", \"Monto\": " + Fixed3(c.amount) + "}";
    }
    return text + list + "] }\r\n";
  }

  // The branches the chart reports: those allowed in the cash count, in code order, or
  // every branch when none is allowed; never a group branch.
  static std::vector<std::string> ReportedBranches() {
    // Reads CAJA_ARQUESUC through SQL. Any row with APermi "1" sets any, even when its code is
    // blank or a group code. In that case only permitted non-group codes are listed and SUCURSAL
    // is not read.
    std::set<std::string> codes;
    bool any = false;
    for (const auto& row : demo_->QuerySql("SELECT ASuc, APermi FROM CAJA_ARQUESUC")) {
      if (row[1] != "1") continue;
      any = true;
      if (!Trim(row[0]).empty() && !Begins(Trim(row[0]), "G")) codes.insert(Trim(row[0]));
    }
    if (!any) {
      for (const Record& s : Table("Principa/SUCURSAL.DBF")) {
        if (!Begins(Trim(Text(s, "SCOD")), "G")) codes.insert(Trim(Text(s, "SCOD")));
      }
    }
    return {codes.begin(), codes.end()};
  }

  // Keeps a rounded total per row and rounded amounts per branch and row, as separate sums, so the
  // total is not rebuilt from the shown amounts.
  struct Chart {
    std::vector<std::string> branches;
    std::vector<std::map<std::string, double>> by_branch;  // row -> branch -> amount
    std::vector<double> totals;
    Chart(std::size_t rows, std::vector<std::string> b)
        : branches(std::move(b)), by_branch(rows), totals(rows, 0) {}
    void Add(std::size_t row, const std::string& branch, double amount) {
      AddRounded(totals[row], amount);
      AddRounded(by_branch[row][branch], amount);
    }
  };

  // A branch is shown only when its amount in the last row, the total row, is not zero. Every row
  // then lists exactly those branches, with 0.000 for a missing entry. Each label is the first 20
  // characters of the branch description, trimmed and then escaped.
  static std::string ChartAnswer(const Chart& chart, const std::vector<std::string>& series) {
    std::vector<std::string> shown;
    for (const std::string& b : chart.branches) {
      const auto it = chart.by_branch.back().find(b);
      if (it != chart.by_branch.back().end() && it->second != 0) shown.push_back(b);
    }
    std::string values;
    for (std::size_t row = 0; row < series.size(); ++row) {
      std::string amounts;
      for (const std::string& b : shown) {
        const auto it = chart.by_branch[row].find(b);
        amounts += (amounts.empty() ? "" : ", ") +
                   Fixed3(it == chart.by_branch[row].end() ? 0 : it->second);
      }
      values += (values.empty() ? "" : ", ") + std::string("\"") + series[row] +
                "\": {\"Total\": " + Fixed3(chart.totals[row]) + ", \"Sucus\": [" + amounts + "]}";
    }
    std::string labels;
    for (const std::string& b : shown) {
      labels += (labels.empty() ? "" : ", ") + std::string("\"") +
                Escaped(Trim(NameOf("Principa/SUCURSAL.DBF", "SCOD", "SDES", b).substr(0, 20))) +
                "\"";
    }
    return "{\"result\": \"ok\",\"values\": {" + values + "},\"labels\": [" + labels + "]}\r\n";
  }

  // Each counted document adds its signed total to one payment row by the first letter of FPAGO
  // ("P" to row 1, "C" to row 2, anything else to row 0) and to row 3.
  static std::string ExpectedSales(const Viewer& v, const Range& range) {
    const std::vector<std::string> branches = ReportedBranches();
    Chart chart(4, branches);
    for (const Record& f : Table("Ventas/FACTURAS.DBF")) {
      const std::string branch = Text(f, "FCOD").substr(0, 2);
      if (!range.HasDay(Day(f, "FFECHA")) || !Visible(v, branches, branch, Text(f, "FNUM")))
        continue;
      if (Begins(Text(f, "FSTATE"), "N") || Begins(Text(f, "FCOMPRO"), "RE")) continue;
      const double amount = Number(f, "FTOTAL") * (Begins(Text(f, "FCOMPRO"), "NC") ? -1 : 1);
      const std::string pago = Text(f, "FPAGO");
      chart.Add(Begins(pago, "P") ? 1 : Begins(pago, "C") ? 2 : 0, branch, amount);
      chart.Add(3, branch, amount);
    }
    return ChartAnswer(chart, {"CON", "CNP", "CCE", "TOT"});
  }

  // Requires three things: the viewer sees the branch, the branch is a reported one, and the
  // viewer sees the point in the first four characters of the number.
  static bool Visible(const Viewer& v, const std::vector<std::string>& branches,
                      const std::string& branch, const std::string& number) {
    return v.SeesBranch(branch) &&
           std::find(branches.begin(), branches.end(), branch) != branches.end() &&
           v.SeesPoint(number.substr(0, 4));
  }

  // The type "A" lines of a collection document, signed.
  static void AddTransfers(Chart& chart, const char* table, const char* key, const char* type,
                           const char* amount, const std::string& code, const std::string& branch,
                           double sign) {
    // Only lines whose type starts with "A" count; each adds to row 3 and to the total row 4.
    for (const Record& l : RecordsWith(table, key, code)) {
      if (!Begins(Text(l, type), "A")) continue;
      chart.Add(3, branch, sign * Number(l, amount));
      chart.Add(4, branch, sign * Number(l, amount));
    }
  }

  // RE documents add their A lines when dated in range. They subtract those lines when their parte
  // is in range and FSTATE starts with "N", so one document can both add and subtract in the same
  // range. REGIPAPE and SENIA follow the same rule through their own line tables. REGINTER
  // movements go by parte only: to rows 0 to 2 by kind, and always to row 4.
  static std::string ExpectedCollections(const Viewer& v, const Range& range) {
    const std::vector<std::string> branches = ReportedBranches();
    Chart chart(5, branches);
    for (const Record& f : Table("Ventas/FACTURAS.DBF")) {
      const std::string code = Text(f, "FCOD"), branch = code.substr(0, 2);
      if (!Begins(Text(f, "FCOMPRO"), "RE") || !Visible(v, branches, branch, Text(f, "FNUM"))) {
        continue;
      }
      if (range.HasDay(Day(f, "FFECHA"))) {
        AddTransfers(chart, "Cobranza/RECIBO.DBF", "RCOD", "RTIPO", "RTOTAL", code, branch, 1);
      }
      if (range.HasParte(Text(f, "FPARTE")) && Begins(Text(f, "FSTATE"), "N")) {
        AddTransfers(chart, "Cobranza/RECIBO.DBF", "RCOD", "RTIPO", "RTOTAL", code, branch, -1);
      }
    }
    for (const Record& r : Table("Ventas/REGIPAPE.DBF")) {
      const std::string code = Text(r, "RCOD"), branch = code.substr(0, 2);
      if (!Visible(v, branches, branch, Text(r, "RNUM"))) continue;
      if (range.HasDay(Day(r, "RFECHA"))) {
        AddTransfers(chart, "Ventas/PAGOPEN.DBF", "FCOD", "FTIPO", "FTOTAL", code, branch, 1);
      }
      if (range.HasParte(Text(r, "RPARTE")) && Begins(Text(r, "RSTATE"), "N")) {
        AddTransfers(chart, "Ventas/PAGOPEN.DBF", "FCOD", "FTIPO", "FTOTAL", code, branch, -1);
      }
    }
    for (const Record& s : Table("Ventas/SENIA.DBF")) {
      const std::string branch = Text(s, "SSUC");
      if (!Visible(v, branches, branch, Text(s, "SNUM"))) continue;
      if (range.HasDay(Day(s, "SFECHA"))) {
        // SENIA lines are looked up by SUCOD, while the branch comes from SSUC.
        AddTransfers(chart, "Ventas/RENSENIA.DBF", "RSENIA", "RTIPO", "RTOTAL", Text(s, "SUCOD"),
                     branch, 1);
      }
      if (range.HasParte(Text(s, "SPARTE")) && Begins(Text(s, "SSTATE"), "N")) {
        AddTransfers(chart, "Ventas/RENSENIA.DBF", "RSENIA", "RTIPO", "RTOTAL", Text(s, "SUCOD"),
                     branch, -1);
      }
    }
    for (const Record& m : Table("Caja/REGINTER.DBF")) {
      const std::string branch = Text(m, "RSUC"), kind = Text(m, "RTIPO");
      if (!range.HasParte(Text(m, "RPARTE")) || !Visible(v, branches, branch, Text(m, "RPV"))) {
        continue;
      }
      // Kinds PE and OT share row 0; any other kind reaches only the total row.
      if (kind == "PE" || kind == "OT") chart.Add(0, branch, Number(m, "RMONTO"));
      if (kind == "CH") chart.Add(1, branch, Number(m, "RMONTO"));
      if (kind == "TA") chart.Add(2, branch, Number(m, "RMONTO"));
      chart.Add(4, branch, Number(m, "RMONTO"));
    }
    return ChartAnswer(chart, {"EFE", "CHE", "TAR", "TRA", "TOT"});
  }

  static inline DemoInstallation* demo_ = nullptr;
};

// Every query test runs over these ranges and viewers. All requests ask as user 01 of company 001.
const Range kMarch{"2026-03-01", "2026-03-31"};
const Range kWholeHistory{"2024-01-01", "2026-03-31"};
const Range kLastDay{"2026-03-31", "2026-03-31"};
const Viewer kViewers[] = {{"00", "0001"}, {"00", "0000"}, {"00", "5120"}, {"01", "0003"}};

TEST_F(FunctionQueriesTest, StaffBalances) {
  for (const Viewer& v : kViewers) {
    SCOPED_TRACE(v.suc + "/" + v.pv);
    EXPECT_EQ(Ask(Request("SaldoEmpleados", v, nullptr)), ExpectedBalances(v));
  }
}

TEST_F(FunctionQueriesTest, SalesRanking) {
  for (const Range& range : {kMarch, kWholeHistory}) {
    for (const Viewer& v : kViewers) {
      SCOPED_TRACE(v.suc + "/" + v.pv + " " + range.from);
      EXPECT_EQ(Ask(Request("RankinDeVentas", v, &range)), ExpectedRanking(v, range));
    }
  }
}

TEST_F(FunctionQueriesTest, SalesByBranch) {
  for (const Range& range : {kMarch, kWholeHistory}) {
    for (const Viewer& v : kViewers) {
      SCOPED_TRACE(v.suc + "/" + v.pv + " " + range.from);
      EXPECT_EQ(Ask(Request("PagosxVenta", v, &range)), ExpectedSales(v, range));
    }
  }
}

TEST_F(FunctionQueriesTest, CollectionsByBranch) {
  for (const Range& range : {kMarch, kWholeHistory, kLastDay}) {
    for (const Viewer& v : kViewers) {
      SCOPED_TRACE(v.suc + "/" + v.pv + " " + range.from);
      EXPECT_EQ(Ask(Request("CobranzasxVenta", v, &range)), ExpectedCollections(v, range));
    }
  }
}

// The range here is sent without a time part in "desde", and the answers still match the expected
// ones.
TEST_F(FunctionQueriesTest, NamesAreCaseSensitivePrefixesAndOthersGetTheDefaultAnswer) {
  const Viewer v{"00", "0000"};
  const std::string rest =
      "\"desde\": \"2026-03-01\", \"hasta\": \"2026-03-31\", "
      "\"user\": \"01\", \"numemp\": \"001\", \"suc\": \"00\", "
      "\"pv\": \"0000\"}";
  const std::string kDefault = "{\"error\": \"No se pudo ejecutar el proceso...\"}";
  struct Case {
    const char* name_member;
    std::string answer;
  };
  const Case cases[] = {
      {"\"name\": \"RankinDeVentasXYZ\", ", ExpectedRanking(v, kMarch)},
      {"\"name\": \"PagosxVentas\", ", ExpectedSales(v, kMarch)},
      {"\"name\": \"rankinDeVentas\", ", kDefault},
      {"\"name\": \"ExtractoCliente\", ", kDefault},
      {"\"name\": 12, ", kDefault},
      {"", kDefault},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name_member);
    EXPECT_EQ(Ask("{\"action\": \"function\", " + std::string(c.name_member) + rest), c.answer);
  }
}

// A null branch or point of sale keeps the run's own (CLAVE.CFG: branch 00, point 0001).
TEST_F(FunctionQueriesTest, NullBranchAndPointOfSaleKeepTheRunsValues) {
  EXPECT_EQ(Ask("{\"action\": \"function\", \"name\": \"SaldoEmpleados\", \"user\": \"01\", "
                "\"numemp\": \"001\", \"suc\": null, \"pv\": null}"),
            ExpectedBalances({"00", "0001"}));
}

// A required member missing ends the run through the error report: the answer file stays
// empty.
TEST_F(FunctionQueriesTest, AMissingMemberLeavesTheAnswerEmpty) {
  // Without "user" the run exits with 1 and leaves an empty answer file, so Read holds "" and not
  // nullopt.
  EXPECT_EQ(demo_->Run("pos_nouser.json",
                       "{\"action\": \"function\", \"name\": \"RankinDeVentas\", "
                       "\"desde\": \"2026-03-01\", \"hasta\": \"2026-03-31\", "
                       "\"numemp\": \"001\", \"suc\": \"00\", \"pv\": \"0000\"}"),
            1);
  EXPECT_EQ(demo_->Read("res_nouser.json"), "");
}

// A handler that fails after making its work table still leaves GTemp empty.
TEST_F(FunctionQueriesTest, WorkTablesGoAlsoWhenTheQueryFails) {
  // SALDOPV is moved away so the handler fails after making its work table. It is moved back
  // before the checks so that later runs find it.
  const std::string saldos = demo_->DataFile("Personal/SALDOPV.DBF");
  std::filesystem::rename(saldos, saldos + ".away");
  const int status =
      demo_->Run("pos_broken.json", Request("SaldoEmpleados", {"00", "0001"}, nullptr));
  std::filesystem::rename(saldos + ".away", saldos);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(demo_->Read("res_broken.json"), "");
  EXPECT_TRUE(demo_->TempFiles().empty());
  EXPECT_NE(demo_->Read("Error.log").value_or("").find("SaldoEmpleados"), std::string::npos);
}

// The temporary name kept in the first record of CLAVE.CFG.
std::string StoredTempName(const DemoInstallation& demo) {
  return Text(ReadRecords(demo.File("CLAVE.CFG")).at(0), "CNAMETEM");
}

// Two rankings at once: each takes its own two names under the configuration record's lock,
// so the shared counter moves by four, and both answer in full.
TEST_F(FunctionQueriesTest, TwoQueriesAtOnceGetDistinctTemporaryNames) {
  // The expected name is the stored name, or the first name when it is blank, moved on four times.
  std::string name = Trim(StoredTempName(*demo_));
  if (name.empty()) name = tables::kFirstTempName;
  for (int i = 0; i < 4; ++i) name = tables::IncNameTem(name);
  const Viewer v{"00", "5120"};
  const std::string request = Request("RankinDeVentas", v, &kWholeHistory);
  int status[2] = {-1, -1};
  // Both runs send the same request at once from separate threads; each must exit with 0 and
  // answer the full ranking.
  std::thread first([&] { status[0] = demo_->Run("pos_twin1.json", request); });
  std::thread second([&] { status[1] = demo_->Run("pos_twin2.json", request); });
  first.join();
  second.join();
  const std::string expected = ExpectedRanking(v, kWholeHistory);
  for (int i : {0, 1}) {
    EXPECT_EQ(status[i], 0);
    EXPECT_EQ(demo_->Read("res_twin" + std::to_string(i + 1) + ".json"), expected);
  }
  EXPECT_EQ(StoredTempName(*demo_), name);
  EXPECT_TRUE(demo_->TempFiles().empty());
}

// With no branch allowed in the cash count, every branch but the group branches is reported.
TEST_F(FunctionQueriesTest, WithoutPermittedBranchesEveryBranchIsReported) {
  // With APermi 0 everywhere, ExpectedSales falls back to every non-group branch of SUCURSAL. The
  // table is set back before the comparison, so a mismatch does not leave it changed.
  ASSERT_TRUE(demo_->RunSql("UPDATE CAJA_ARQUESUC SET APermi = 0"));
  const Viewer v{"00", "5120"};
  const std::string answer = Ask(Request("PagosxVenta", v, &kMarch));
  const std::string expected = ExpectedSales(v, kMarch);
  ASSERT_TRUE(demo_->RunSql("UPDATE CAJA_ARQUESUC SET APermi = 1 WHERE ASuc <> '03'"));
  EXPECT_EQ(answer, expected);
}

// What the fixed demo rows are there for, seen in the answers themselves.
TEST_F(FunctionQueriesTest, AnswersShowTheFixedDemoCases) {
  const Viewer v{"00", "5120"};
  const std::string ranking = Ask(Request("RankinDeVentas", v, &kLastDay));
  // The 50-character name ending in a quote keeps its escaped quote before the closing one.
  EXPECT_NE(ranking.find("\"RazonSocial\": \"Distribuidora \\\\ Mayorista del Centro "
                         "\\\"La Pampa S.\\\"\""),
            std::string::npos)
      << ranking;
  for (const char* excluded : {"DESC001", "BON0001", "REC0001", "\"0112"}) {
    EXPECT_EQ(ranking.find(excluded), std::string::npos) << excluded;
  }
  const std::string sales = Ask(Request("PagosxVenta", v, &kMarch));
  // The answer is compared as the bytes the program wrote, so the label with a non-ASCII letter is
  // written as its single byte. The third label is cut at 20 characters before its quotes are
  // escaped.
  EXPECT_NE(sales.find("\"labels\": [\"Casa Central\", \"Sucursal C\xF3rdoba\", "
                       "\"Sucursal \\\"Sierras\\\" d\"]"),
            std::string::npos)
      << sales;
  EXPECT_EQ(Ask(Request("SaldoEmpleados", {"00", "0002"}, nullptr)).find("O\\\"Conno") !=
                std::string::npos,
            true);
}

// Without the table whose structure the staff balances copy, nothing is answered but the
// default answer, and the log says which work table could not be made.
TEST_F(FunctionQueriesTest, StaffBalancesWithoutTheirStructureTable) {
  // COBRANZA_PRONOSTI is renamed away for this one run and renamed back before the assertions.
  ASSERT_TRUE(demo_->RunSql("RENAME TABLE COBRANZA_PRONOSTI TO COBRANZA_PRONOSTI_AWAY"));
  const std::string answer = Ask(Request("SaldoEmpleados", {"00", "0001"}, nullptr));
  ASSERT_TRUE(demo_->RunSql("RENAME TABLE COBRANZA_PRONOSTI_AWAY TO COBRANZA_PRONOSTI"));
  EXPECT_EQ(answer, "{\"error\": \"No se pudo ejecutar el proceso...\"}");
  EXPECT_NE(demo_->Read("Morvento.Log").value_or("").find("Error al abrir Temporal Pronosti"),
            std::string::npos);
}

}  // namespace
}  // namespace morvento::testing
