// SALDOEMPLEADOS: the balance of every employee at the requesting branch and point of sale,
// the `function` named "SaldoEmpleados" (members `user`, `numemp`, `suc`, `pv`; `numemp` is
// required and not used).
//
// Employees are read in name order; those of the hidden point of sale only when the request
// comes from it. An employee's balance is the `Personal\SaldoPV` record of employee code,
// branch and point of sale (none: 0). The answer lists, in name order, every employee whose
// balance is not 0:
//
//   {"result": "ok", "Personal" : [{"Codigo": "<name cut to the width of PCli>",
//   "Descripcion": "<name>", "Saldo": <balance, 3 decimals>},...] }CR LF
//
// The figures are collected in the temporary table "Pronosti" (the structure of
// `Cobranza\Pronosti` plus `PNom`, tag "PronoCli" on `PCli`).
#ifndef MORVENTO_REQUEST_STAFF_BALANCES_H_
#define MORVENTO_REQUEST_STAFF_BALANCES_H_

#include "request/request_state.h"

namespace morvento::request {

void SaldoEmpleados(RequestState& state);

}  // namespace morvento::request

#endif  // MORVENTO_REQUEST_STAFF_BALANCES_H_
