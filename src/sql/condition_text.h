// Turning a dBase-style condition into the WHERE text of a statement (`ConvierteExpresion`,
// `ConvierteExpresion1`). This is text rewriting, not parsing: the operator words are replaced
// and, in the second form, every term that is not a column is replaced by its value.
#ifndef MORVENTO_SQL_CONDITION_TEXT_H_
#define MORVENTO_SQL_CONDITION_TEXT_H_

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "xbase/core/value.h"

namespace morvento::sql {

// Evaluates an expression in the program's context; nullopt when it cannot be evaluated.
using EvaluateExpression = std::function<std::optional<xbase::Value>(std::string_view)>;
// Whether a (trimmed, upper-case) term names a column of the dataset.
using IsColumn = std::function<bool(std::string_view)>;

// Upper case, then ".OR." -> "Or", ".AND." -> "And", "!" -> "0=", ".T." -> "1", ".F." -> "0",
// "#" -> "<>", in this order.
std::string ConvierteExpresion(std::string_view condition);

// Replaces each term that is not a column, ".T." or ".F." and evaluates to a text by that text
// in single quotes (each ' doubled) wherever the term's text occurs, then ConvierteExpresion.
// Example: XCLI holding a01 turns "FCLI = XCLI .AND. !FTER" into "FCLI = 'A01' And 0=FTER".
std::string ConvierteExpresion1(std::string_view condition, const IsColumn& is_column,
                                const EvaluateExpression& evaluate);

}  // namespace morvento::sql

#endif  // MORVENTO_SQL_CONDITION_TEXT_H_
