// The receipt gathered from the business tables: GENERAPDFRECPEL and PDFXRECIV, with the
// design of the branch (InitParams) and the issuer (InitEnca).
//
// The caller (GENERAPDF) has these tables open under these names: FACTURAS (order "FacCod"),
// CLIENTES, OBSERECI ("Obsereci"), RECIBO ("Recicod"), RECIDETA, MONEDAS, BANCOS, LOCALIDA,
// PROVINCI. `Principa\Localida` and `Principa\Provinci` are opened by the lookups when they
// are not.
//
// The caller has also made `SUC` the branch of the receipt's code and `PV` the point of sale
// of its number, so that the receipt carries its own branch's design and issuer data, and set
// `CONIVA` to that branch's VAT condition.
#ifndef MORVENTO_DOCUMENTS_RECEIPT_RECEIPT_ASSEMBLY_H_
#define MORVENTO_DOCUMENTS_RECEIPT_RECEIPT_ASSEMBLY_H_

#include <memory>
#include <string>

#include "documents/receipt/receipt_records.h"
#include "documents/receipt/trecepdf.h"
#include "documents/run_folder.h"
#include "tables/run_context.h"

namespace morvento::documents::receipt {

// GENERAPDFRECPEL(code): writes the PDF of receipt `code` into `folder` and answers it with the
// name the business gives it ("RE_" + number + ".pdf"). The customers' order "CliCod" is
// current for the call; the previous order and the previously current work area are restored.
// Raises when the receipt is not in FACTURAS or the file cannot be written.
ProducedDocument GeneraPdfRecPel(tables::RunContext& run, const std::string& code,
                                 RunFolder& folder);

// PDFXRECIV(code) without the writing: the receipt filled from the tables. Raises ReceiptError
// when the code is not in FACTURAS.
std::unique_ptr<TRecEPdf> FillReceipt(tables::RunContext& run, const std::string& code);

// InitParams: the receipt design of the branch `SUC` from `Ventas\RecDesig` (a MySQL table);
// the defaults when the branch has no row or the installation keeps no such table.
ReceiptDesign ReceiptDesignOfBranch(tables::RunContext& run);

// InitEnca: the issuer of the run's branch and point of sale (GETRASOSYS).
ReceiptIssuer ReceiptIssuerOfBranch(tables::RunContext& run);

// What a receipt takes from the run: its files, clock and log; pictures resolved as the
// business system writes their paths.
ReceiptEnvironment ReceiptEnvironmentOf(tables::RunContext& run);

}  // namespace morvento::documents::receipt

#endif  // MORVENTO_DOCUMENTS_RECEIPT_RECEIPT_ASSEMBLY_H_
