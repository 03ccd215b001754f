// Reading the voucher tables of the invoice data assembly: the tables are found by the
// variable the opener left them in (FACTURAS, CLIENTES ...), opened when a step needs one the
// caller did not open, and read field by field with the field's own default when an
// installation's table lacks the field.
#ifndef MORVENTO_DOCUMENTS_INVOICE_VOUCHER_TABLES_H_
#define MORVENTO_DOCUMENTS_INVOICE_VOUCHER_TABLES_H_

#include <memory>
#include <string>
#include <string_view>

#include "sql/dataset.h"
#include "tables/run_context.h"
#include "xbase/core/date.h"

namespace morvento::documents::invoice {

// The table in `variable`; when there is none, `logical_name` is opened into it. nullptr when
// it cannot be opened (logged). `order`, when given, becomes the current order.
std::shared_ptr<sql::Dataset> VoucherTable(tables::RunContext& run, std::string_view variable,
                                           std::string_view logical_name = {},
                                           std::string_view order = {});

// Seeks `key` and answers whether the record found begins with it (the table's key is at least
// as long as `key`); a failing seek answers false.
bool SeekKey(sql::Dataset& table, const std::string& key);

// Fields of the current record; a field the table lacks gives the empty value of its kind.
std::string Text(sql::Dataset& table, std::string_view field);
std::string Trimmed(sql::Dataset& table, std::string_view field);
double Number(sql::Dataset& table, std::string_view field);
bool Flag(sql::Dataset& table, std::string_view field);
xbase::Date DateField(sql::Dataset& table, std::string_view field);

}  // namespace morvento::documents::invoice

#endif  // MORVENTO_DOCUMENTS_INVOICE_VOUCHER_TABLES_H_
