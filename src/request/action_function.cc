#include "request/action_function.h"

#include "business/public_values.h"
#include "request/branch_totals.h"
#include "request/function_genera_pdf.h"
#include "request/remote_enablement.h"
#include "request/report_functions.h"
#include "request/sales_ranking.h"
#include "request/save_order.h"
#include "request/save_quotation.h"
#include "request/staff_balances.h"
#include "tables/table_opener.h"
#include "xbase/core/text.h"

namespace morvento::request {

namespace {

// One line per business function: its keyword and its handler (nullptr while the function is
// not part of this program). Names are tried in this order, so a keyword must come before
// any other keyword it begins with.
// clang-format off
constexpr FunctionEntry kFunctions[] = {
    {"extractoCliente", ExtractoClienteFunction},
    {"generaPDF", FunctionGeneraPdf},
    {"cobranzasEfectuadas", CobranzasEfectuadasFunction},
    {"savePedido", GeneraPedidoNew},
    {"saveSoliPres", GeneraSoliPresNew},
    {"HabilOnLine", HabilOnLine},
    {"PagosxVenta", PagosxVentasVentas},
    {"CobranzasxVenta", PagosxVentasCobranzas},
    {"RankinDeVentas", RankinDeVentas},
    {"SaldoEmpleados", SaldoEmpleados},
};
// clang-format on

// CERRAR when the handler leaves, also by an error: the run's temporary tables never stay
// behind in GTemp.
class CloseTablesOnExit {
 public:
  explicit CloseTablesOnExit(tables::RunContext& run) : run_(run) {}
  ~CloseTablesOnExit() {
    try {
      tables::Cerrar(run_);
    } catch (...) {
      // Closing is the last thing the run does with its tables; a failure here must not
      // hide the handler's own error.
    }
  }
  CloseTablesOnExit(const CloseTablesOnExit&) = delete;
  CloseTablesOnExit& operator=(const CloseTablesOnExit&) = delete;

 private:
  tables::RunContext& run_;
};

}  // namespace

std::span<const FunctionEntry> FunctionTable() { return kFunctions; }

const FunctionEntry* FindFunction(std::string_view name) {
  for (const FunctionEntry& entry : kFunctions) {
    if (xbase::TextMatches(name, entry.keyword)) return &entry;
  }
  return nullptr;
}

void ActionFunction(RequestState& state) {
  const xbase::Structure::Member* name = state.request->Find("name");
  if (name == nullptr || !name->value.is_character()) return;
  const FunctionEntry* entry = FindFunction(name->value.text());
  if (entry == nullptr || entry->handler == nullptr) return;
  CloseTablesOnExit close_tables(state.run);
  StepScope step(state.trail, std::string(entry->keyword));
  business::InitPublic(state.run);
  entry->handler(state);
}

}  // namespace morvento::request
