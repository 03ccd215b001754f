// PAGOSXVENTAS: sales or collections of a date range, by kind and by branch, shaped as a
// chart: the `function` named "PagosxVenta" (sales) or "CobranzasxVenta" (collections), with
// the members `desde`, `hasta`, `user`, `numemp`, `suc`, `pv` (`numemp` is required and not
// used).
//
// Reported branches: those allowed in the cash count (`Caja\ArqueSuc`, APermi = 1), or, when
// it has no such row, every branch of `Principa\Sucursal`; group branches ("G..") never. A
// document counts only when its branch is visible to the request, is a reported branch, and
// its point of sale is visible.
//
// Sales ("TemVenta"): CON cash, CNP cash pending, CCE on account, TOT; credit notes negative.
// Collections ("TemCaja"): EFE cash, CHE cheques, TAR cards, TRA bank transfers, TOT; the
// transfers are the type "A" lines of receipts, pending payments and deposits of the range,
// less those annulled in the range; cash movements go to their kind and to TOT.
//
//   {"result": "ok","values": {"CON": {"Total": t, "Sucus": [b1, b2]}, ..., "TOT": {..}},
//   "labels": ["Branch 1", "Branch 2"]}CR LF
//
// A branch whose TOT is 0 is neither in `Sucus` nor in `labels`.
#ifndef MORVENTO_REQUEST_BRANCH_TOTALS_H_
#define MORVENTO_REQUEST_BRANCH_TOTALS_H_

#include "request/request_state.h"

namespace morvento::request {

void PagosxVentasVentas(RequestState& state);     // "PagosxVenta"
void PagosxVentasCobranzas(RequestState& state);  // "CobranzasxVenta"

}  // namespace morvento::request

#endif  // MORVENTO_REQUEST_BRANCH_TOTALS_H_
