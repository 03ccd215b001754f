// RANKINDEVENTAS: the ten best articles and the ten best customers by amount sold in a date
// range, the `function` named "RankinDeVentas" (members `desde`, `hasta`, `user`, `numemp`,
// `suc`, `pv`; `numemp` is required and not used).
//
// A document of `Ventas\Facturas` dated inside the range counts when it is not annulled, not a
// receipt, and visible from the request's branch and point of sale; a credit note counts
// negative. Its total goes to its customer; each of its lines whose article code is seven
// characters long and not a surcharge, bonus or discount line ("REC", "BON", "DES") goes to
// its article (quantity, and amount: price plus VAT times quantity on an invoice of type A,
// price times quantity otherwise). The answer:
//
//   {"result": "ok", "Articulos" : [{"Codigo": "..", "Descripcion": "..", "Cantidad": q,
//   "Monto": m},...] ,"Clientes" : [{"Codigo": "..", "RazonSocial": "..", "Monto": m},...] }
//
// followed by CR LF, each list the ten largest amounts first. The figures are collected in
// the temporary tables "ArtiTop" and "ClieTop", whose descending amount tags give the order.
#ifndef MORVENTO_REQUEST_SALES_RANKING_H_
#define MORVENTO_REQUEST_SALES_RANKING_H_

#include "request/request_state.h"

namespace morvento::request {

void RankinDeVentas(RequestState& state);

}  // namespace morvento::request

#endif  // MORVENTO_REQUEST_SALES_RANKING_H_
