/*
 * Builds the whole function library into a new table, and copies a table with a different
 * letter-case rule.
 */
#include "xbase/expr/expr_standard_functions.h"

namespace morvento::xbase {

std::shared_ptr<FunctionTable> MakeStandardFunctionTable(LetterCase rule) {
  auto table = std::make_shared<FunctionTable>();
  RegisterTextFunctions(*table);
  // This runs after RegisterTextFunctions, so `rule` takes the place of the ASCII UPPER and LOWER
  // installed there.
  UseLetterCase(*table, rule);
  RegisterNumberFunctions(*table);
  RegisterDateFunctions(*table);
  RegisterInspectionFunctions(*table);
  return table;
}

std::shared_ptr<FunctionTable> WithLetterCase(const FunctionTable& table, LetterCase rule) {
  auto copy = std::make_shared<FunctionTable>(table);
  UseLetterCase(*copy, rule);
  return copy;
}

}  // namespace morvento::xbase
