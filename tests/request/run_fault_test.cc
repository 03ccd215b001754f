// A run on a disk that fails: every write, rename and lock of a browse run fails in turn, once
// and for good, with the error a real disk gives. The client gets whole rows only: all of them,
// the rows read before the failure (a browse keeps its finished rows, and the log says why the
// rest is missing), or the empty response; no temporary file stays behind in the working folder;
// the tables are untouched.
#include <cerrno>
#include <map>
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

const std::string kRequest =
    R"({"action": "browse", "folder": "Ventas", "table": "Clientes", "orden": "CliCod",)"
    R"( "fields": ["CCOD", "CSALDO"]})";
const std::string kAnswer =
    "{\"CCOD\": \"000001\", \"CSALDO\": 10.00}\r\n{\"CCOD\": \"000002\", \"CSALDO\": -2.50}\r\n";

std::map<std::string, std::string> TableFiles(const Installation& inst) {
  std::map<std::string, std::string> files;
  for (const auto& entry : MachineFiles().ListDirectory(inst.base() + "/Ventas")) {
    const std::string path = inst.base() + "/Ventas/" + entry.name;
    files[entry.name] = platform::ReadWholeFile(MachineFiles(), path).value_or("");
  }
  return files;
}

std::vector<std::string> Leftovers(const Installation& inst) {
  std::vector<std::string> names;
  for (const auto& entry : MachineFiles().ListDirectory(inst.folder())) {
    if (entry.name.find(".tmp") != std::string::npos) names.push_back(entry.name);
  }
  return names;
}

struct FaultPlan {
  FaultKind kind;
  int error_number;
};

TEST(RunFaultTest, AFailingDiskGivesWholeRowsAndLeavesNothingBehind) {
  const FaultPlan plans[] = {
      {FaultKind::kWrite, ENOSPC},
      {FaultKind::kRename, EIO},
      {FaultKind::kLock, ENOLCK},
  };
  int injected = 0;
  int runs = 0;
  int tables_changed = 0;
  for (const FaultPlan& plan : plans) {
    for (const bool sticky : {false, true}) {
      for (int nth = 1;; ++nth) {
        SCOPED_TRACE(std::string(FaultKindName(plan.kind)) + " " + std::to_string(nth) +
                     (sticky ? " and after" : "") + " fails");
        Installation inst(kCustomers);
        if (!inst.sql_ready()) GTEST_SKIP() << "no test server: MORVENTO_MYSQL_PORT is not set";
        const std::map<std::string, std::string> tables = TableFiles(inst);
        const RunResult result =
            RunInProcess(inst, kRequest, Fault{plan.kind, nth, plan.error_number, sticky});
        injected += result.faults_injected;
        ++runs;
        if (result.faults_injected == 0) {
          EXPECT_EQ(result.answer, kAnswer);
          break;  // the run has fewer such calls
        }
        EXPECT_TRUE(kAnswer.starts_with(result.answer) &&
                    (result.answer.empty() || result.answer.ends_with("\r\n")))
            << "not whole rows of the answer: " << result.answer;
        if (!result.answer.empty() && result.answer != kAnswer) {
          EXPECT_NE(result.log.find(request::kLogBrowseRow), std::string::npos) << result.log;
        }
        EXPECT_EQ(Leftovers(inst), std::vector<std::string>{});
        const bool unchanged = TableFiles(inst) == tables;
        tables_changed += !unchanged;
        EXPECT_TRUE(unchanged) << "a table file changed";
        if (HasFailure()) break;
      }
    }
  }
  ReportFigures(
      "run faults",
      {{"runs", runs}, {"faults injected", injected}, {"tables changed", tables_changed}});
}

}  // namespace
}  // namespace morvento::testing
