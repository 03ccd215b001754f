/*
 * Connects the two report functions to the request: each reads its required members, builds the
 * report's request with a scope made of the company, branch and point of sale (each with its
 * default), and lets the report write `state.answer`.
 */
#include "request/report_functions.h"

#include "reports/account_statement.h"
#include "reports/collections_report.h"
#include "request/function_members.h"

namespace morvento::request {

namespace {

reports::ReportScope ScopeOf(const RequestState& state) {
  // A braced list evaluates its elements left to right, so the company, branch and point of sale
  // are read in that order.
  return reports::ReportScope{CompanyOrDefault(state), BranchOrDefault(state),
                              PointOfSaleOrDefault(state)};
}

}  // namespace

void ExtractoClienteFunction(RequestState& state) {
  // The members are read in the order `codigo`, `desde`, `hasta`, then the scope.
  const reports::StatementRequest request{RequiredText(state, "codigo"),
                                          RequiredText(state, "desde"),
                                          RequiredText(state, "hasta"), ScopeOf(state)};
  reports::ExtractoCliente(state.run, request, state.answer);
}

void CobranzasEfectuadasFunction(RequestState& state) {
  const reports::CollectionsRequest request{RequiredText(state, "desde"),
                                            RequiredText(state, "hasta"), ScopeOf(state)};
  reports::CobranzasEfectuadas(state.run, request, state.answer);
}

}  // namespace morvento::request
