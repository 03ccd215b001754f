// The steps of the invoice data assembly (PDFXCOMPRO), each filling part of the document from
// the voucher's tables. They share the voucher being assembled.
#ifndef MORVENTO_DOCUMENTS_INVOICE_ASSEMBLY_STEPS_H_
#define MORVENTO_DOCUMENTS_INVOICE_ASSEMBLY_STEPS_H_

#include <string>

#include "documents/invoice/fe_pdf.h"
#include "sql/dataset.h"
#include "tables/run_context.h"

namespace morvento::documents::invoice {

struct VoucherAssembly {
  tables::RunContext& run;
  sql::Dataset& facturas;  // on the voucher's record
  sql::Dataset* design;    // FEDESIGN on the branch's design; nullptr: the defaults
  std::string key;         // FCOD
  TFEPdf& doc;
};

// invoice_assembly.cc
void ReadAuthorisation(VoucherAssembly& v);
void ReadCustomer(VoucherAssembly& v, const std::string& delivery_address,
                  const std::string& delivery_locality);
void InitParams(VoucherAssembly& v);  // InitParams: from FEDESIGN
void InitEnca(VoucherAssembly& v);    // InitEnca: the issuer
void ReadVoucher(VoucherAssembly& v);
void ReadLegends(VoucherAssembly& v);
// invoice_payment.cc
void ReadCashPayment(VoucherAssembly& v);
void ReadInstalments(VoucherAssembly& v);
// invoice_amounts.cc
void ReadTotals(VoucherAssembly& v, double gross_income_rate);
void ReadItems(VoucherAssembly& v);
// custom_lines.cc
void LoadCustomLines(VoucherAssembly& v);

}  // namespace morvento::documents::invoice

#endif  // MORVENTO_DOCUMENTS_INVOICE_ASSEMBLY_STEPS_H_
