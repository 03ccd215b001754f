// `saveSoliPres`: a web shop's cart stored as a quotation request (GENERASOLIPRESNEW).
//
// The request lives in MySQL: its lines in `Ventas\RenSolPr` and then its header in
// `Ventas\SoliPres`, written inside one transaction, so that a reader sees the whole request
// or nothing of it. The cart is checked whole and the customer and the sales-parameter record
// of the branch and point of sale are found before anything is numbered; the number (`PV` +
// `PNumSlPr`) and the unique codes of the request and of each line are taken together under
// their records' locks. Prices are not stored: the answer's total is always "0".
#ifndef MORVENTO_REQUEST_SAVE_QUOTATION_H_
#define MORVENTO_REQUEST_SAVE_QUOTATION_H_

#include "request/request_state.h"

namespace morvento::request {

// Reads the request's members, stores the request and sets the answer: its number, or the
// failure answer with a log line saying why.
void GeneraSoliPresNew(RequestState& state);  // GENERASOLIPRESNEW

}  // namespace morvento::request

#endif  // MORVENTO_REQUEST_SAVE_QUOTATION_H_
