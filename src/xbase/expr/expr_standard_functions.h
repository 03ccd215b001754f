// The standard function library of expressions: what index keys, filters, relations, document
// lines and client texts use. Every function here only reads: none writes a file, runs a
// command, opens a table, moves a record pointer or changes a run-wide value, so a text from
// a client can be evaluated safely.
//
//   text    UPPER LOWER TRIM RTRIM LTRIM ALLTRIM SUBSTR LEFT RIGHT LEN SPACE REPLICATE PADL
//           PADR PADC AT RAT STRTRAN STUFF CHR ASC
//   numbers STR STRZERO VAL TRANSFORM ROUND INT ABS MAX MIN MOD
//   dates   DTOS DTOC CTOD STOD DATE TIME YEAR MONTH DAY DOW CDOW CMONTH
//   other   EMPTY TYPE VALTYPE DELETED RECNO RECCOUNT EOF BOF FOUND
// (IIF and IF are part of the language: only the chosen branch is evaluated.)
#ifndef MORVENTO_XBASE_EXPR_EXPR_STANDARD_FUNCTIONS_H_
#define MORVENTO_XBASE_EXPR_EXPR_STANDARD_FUNCTIONS_H_

#include <memory>

#include "xbase/core/letter_case.h"
#include "xbase/expr/expr_function_table.h"

namespace morvento::xbase {

// A new table holding the whole library; the caller adds its own functions to it. UPPER()
// and LOWER() follow `rule`.
std::shared_ptr<FunctionTable> MakeStandardFunctionTable(LetterCase rule = LetterCase::kAscii);

// Makes UPPER() and LOWER() of `table` follow `rule` (expressions compiled before keep the
// functions they were compiled with).
void UseLetterCase(FunctionTable& table, LetterCase rule);
// A copy of `table` whose UPPER() and LOWER() follow `rule`.
std::shared_ptr<FunctionTable> WithLetterCase(const FunctionTable& table, LetterCase rule);

void RegisterTextFunctions(FunctionTable& table);
void RegisterNumberFunctions(FunctionTable& table);
void RegisterDateFunctions(FunctionTable& table);
void RegisterInspectionFunctions(FunctionTable& table);

}  // namespace morvento::xbase

#endif  // MORVENTO_XBASE_EXPR_EXPR_STANDARD_FUNCTIONS_H_
