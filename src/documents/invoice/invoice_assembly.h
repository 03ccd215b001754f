// The invoice data assembly: one sales voucher (invoice, credit note, debit note) gathered from
// the business tables into the electronic invoice document, which then writes the PDF.
//
// The caller (GENERAPDF) has opened the voucher tables under their names (FACTURAS, CLIENTES,
// FECAEFAC, ...), positioned FEDESIGN on the design of the voucher's branch, and set SUC and
// PV to the voucher's branch and point of sale. Tables this step needs beyond those
// (Ventas\DirecCli, Ventas\ParamFa2, Ventas\FicPenPe, Ventas\RenPed, Ventas\HisFacRe,
// Ventas\Remitos, Ventas\HisRemi) are opened here when they are not open.
#ifndef MORVENTO_DOCUMENTS_INVOICE_INVOICE_ASSEMBLY_H_
#define MORVENTO_DOCUMENTS_INVOICE_INVOICE_ASSEMBLY_H_

#include <string>

#include "documents/run_folder.h"
#include "tables/run_context.h"

namespace morvento::documents::invoice {

// PDFXCOMPRO(key): writes the PDF of voucher `key` into `folder` and answers it with the name
// the business gives it (customer code, kind and letter, number). Raises when the voucher is
// not in FACTURAS or the file cannot be written.
ProducedDocument PdfXCompro(tables::RunContext& run, const std::string& key, RunFolder& folder);

// NUMREMRCFE(key): the numbers of the delivery notes voucher `key` was made from, without
// leading zeros and joined by commas ("1234,1240"); empty when there are none. The selected
// work area is left as it was.
std::string NumRemRcFe(tables::RunContext& run, const std::string& key);

}  // namespace morvento::documents::invoice

#endif  // MORVENTO_DOCUMENTS_INVOICE_INVOICE_ASSEMBLY_H_
