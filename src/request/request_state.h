// The values of one request that the action handlers share with the request cycle: the parsed
// request `OJPOST` and the answer text `CTEXTO`, beside the run context of the table layer.
#ifndef MORVENTO_REQUEST_REQUEST_STATE_H_
#define MORVENTO_REQUEST_REQUEST_STATE_H_

#include <functional>
#include <memory>
#include <string>

#include "request/error_report.h"
#include "tables/run_context.h"
#include "tables/sql_startup.h"
#include "xbase/core/structure.h"

namespace morvento::request {

struct RequestState {
  explicit RequestState(tables::RunContext& r) : run(r) {}

  tables::RunContext& run;
  std::shared_ptr<xbase::Structure> request;  // `OJPOST`
  std::string answer;                         // `CTEXTO`
  StepTrail trail;
  // Step 9, the SQL start-up: connects with the entries of "Borvel.Ini" in the working folder
  // and raises sql::RunAborted when no connection can be made. A run with no server to reach
  // (a fuzz run) puts in one that leaves the run's SQL layer unconnected.
  std::function<void(tables::RunContext&)> start_sql = [](tables::RunContext& run_context) {
    tables::StartSql(run_context, run_context.working_folder());
  };
};

}  // namespace morvento::request

#endif  // MORVENTO_REQUEST_REQUEST_STATE_H_
