#include "xbase/expr/expr_standard_functions.h"

namespace morvento::xbase {

std::shared_ptr<FunctionTable> MakeStandardFunctionTable() {
  auto table = std::make_shared<FunctionTable>();
  RegisterTextFunctions(*table);
  RegisterNumberFunctions(*table);
  RegisterDateFunctions(*table);
  RegisterInspectionFunctions(*table);
  return table;
}

}  // namespace morvento::xbase
