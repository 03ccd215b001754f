// GENERAPDF: the PDF of one sales voucher or receipt, answered as Base64 inside the JSON text.
//
//   1. the voucher code: the fixed test code for "hashFac...", else the Base64 decoding of
//      `codigo`; blank: {"Error": "Error Codigo Incorrecto"}
//   2. the tables the document steps read are opened, the design record positioned
//   3. the code, padded to the width of FCOD, must match a voucher exactly: a short code never
//      finds another voucher that merely begins with it; none: {"Error": "Factura no encontrada"}
//   4. SUC and PV are those of the voucher (branch of the code, point of sale of the number)
//      while its document is made, whatever its kind, and are restored afterwards
//   5. the kind's document step writes the file into a private folder of the run
//   6. the file is read back: {"Documento": "<nominal name>", "hashPdf": "<Base64>"}
//   7. everything the run created is removed
// Every answer is one JSON object followed by CR LF. Any failure on the way is logged and
// answered {"Error": "..."}: never an empty answer or a part of a PDF.
#ifndef MORVENTO_REPORTS_GENERA_PDF_H_
#define MORVENTO_REPORTS_GENERA_PDF_H_

#include <string>
#include <string_view>

#include "documents/run_folder.h"
#include "tables/run_context.h"

namespace morvento::reports {

// The document step of one kind of voucher: writes the document of the voucher whose record is
// current in FACTURAS (its code is `code`) into `folder`, and answers the file. Raises when the
// document cannot be made.
using DocumentStep = documents::ProducedDocument (*)(tables::RunContext& run,
                                                     const std::string& code,
                                                     documents::RunFolder& folder);

// The document step of a voucher kind (FCOMPRO); nullptr for a kind without a document.
DocumentStep DocumentStepFor(std::string_view kind);

// Step 1: the voucher code a request names (not yet padded).
std::string VoucherCodeOf(std::string_view codigo);

// GENERAPDF(codigo): answers the response text `CTEXTO`.
std::string GeneraPdf(tables::RunContext& run, std::string_view codigo);

}  // namespace morvento::reports

#endif  // MORVENTO_REPORTS_GENERA_PDF_H_
