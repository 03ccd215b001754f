// A run of the request cycle inside the test's own process, as the program's entry makes it,
// on an installation's folder, through a file system that records every path the run touches
// and may fail a write, sync, lock or rename on the way.
#ifndef MORVENTO_TESTS_REQUEST_IN_PROCESS_RUN_HELPER_H_
#define MORVENTO_TESTS_REQUEST_IN_PROCESS_RUN_HELPER_H_

#include <optional>
#include <string>
#include <vector>

#include "common/faulty_file_system.h"
#include "request/installation_helper.h"

namespace morvento::testing {

struct RunResult {
  std::string answer;     // the response file after the run
  bool uncaught = false;  // an error no step guards ended the run (the program exits 1)
  std::string log;        // the log with dates and times masked
  std::vector<PathAccess> accesses;
  int faults_injected = 0;
};

// Writes `request_text` as the request file "pos_run.json" and runs the cycle on it; the answer
// is read from "res_run.json".
RunResult RunInProcess(const Installation& inst, const std::string& request_text,
                       const std::optional<Fault>& fault = std::nullopt);

}  // namespace morvento::testing

#endif  // MORVENTO_TESTS_REQUEST_IN_PROCESS_RUN_HELPER_H_
