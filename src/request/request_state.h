// The values of one request that the action handlers share with the request cycle: the parsed
// request `OJPOST` and the answer text `CTEXTO`, beside the run context of the table layer.
#ifndef MORVENTO_REQUEST_REQUEST_STATE_H_
#define MORVENTO_REQUEST_REQUEST_STATE_H_

#include <memory>
#include <string>

#include "request/error_report.h"
#include "tables/run_context.h"
#include "xbase/core/structure.h"

namespace morvento::request {

struct RequestState {
  explicit RequestState(tables::RunContext& r) : run(r) {}

  tables::RunContext& run;
  std::shared_ptr<xbase::Structure> request;  // `OJPOST`
  std::string answer;                         // `CTEXTO`
  StepTrail trail;
};

}  // namespace morvento::request

#endif  // MORVENTO_REQUEST_REQUEST_STATE_H_
