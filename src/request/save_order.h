// `savePedido`: a web shop's cart stored as a customer order (GENERAPEDIDONEW).
//
// Written, in this order: one line per item in `Ventas\REnPed`, one pending-order movement per
// line in `Ventas\FicPenPe`, and the header in `Ventas\Pedidos` last, so that a reader who
// finds the header finds every line. Before anything is numbered the whole cart is checked
// (see cart_request.h), the customer is found by his exact code, and both sales-parameter
// records the numbers come from are found. The numbers (unique code, order number, one
// movement code per line) are then taken in one step under the records' locks
// (order_numbering.h). A line, movement or header that cannot be appended undoes the records
// already written for the order, and the answer says nothing was stored.
#ifndef MORVENTO_REQUEST_SAVE_ORDER_H_
#define MORVENTO_REQUEST_SAVE_ORDER_H_

#include "request/request_state.h"

namespace morvento::request {

// Reads the request's members, stores the order and sets the answer: the order number, or the
// failure answer with a log line saying why.
void GeneraPedidoNew(RequestState& state);  // GENERAPEDIDONEW

}  // namespace morvento::request

#endif  // MORVENTO_REQUEST_SAVE_ORDER_H_
