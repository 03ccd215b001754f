// MEDAVALORE: one value (or several) of the record found by a key in a table, the lookup the
// value-lookup action and the business functions use for names and descriptions:
//
//   MEDAVALORE("Clientes", "CliCod", "CRaso", code, 50, "Ventas")
//
// The table is found by its alias, or opened below `USERPATH` from the folder when it is not
// open (it then stays open for later lookups). Not found, the result takes the field's type:
// a text of `len` blanks, `len` itself for numbers and dates, false for logicals.
#ifndef MORVENTO_TABLES_MEDAVALORE_H_
#define MORVENTO_TABLES_MEDAVALORE_H_

#include "tables/run_context.h"
#include "xbase/core/value.h"

namespace morvento::tables {

// table: alias and file name; order: a tag name or NIL (the current order); fields: a field
// name, or an array of field names or expressions; key: the seek key; len: a number or NIL
// (the length of the key); folder: the folder below USERPATH, or NIL. Raises RuntimeError when
// the table is neither open nor openable, or a folder or table name leaves the base folder.
xbase::Value MedaValorE(RunContext& run, const xbase::Value& table, const xbase::Value& order,
                        const xbase::Value& fields, const xbase::Value& key, xbase::Value len,
                        const xbase::Value& folder);

// Registers MEDAVALORE in the run's function table, so request texts may call it.
void RegisterMedaValorE(RunContext& run);

}  // namespace morvento::tables

#endif  // MORVENTO_TABLES_MEDAVALORE_H_
