/*
 * Rewrites a dBase-style condition into SQL WHERE text by plain string replacement, with no
 * parsing. ConvierteExpresion swaps the logical words, the negation mark, the truth constants and
 * the not-equal mark. ConvierteExpresion1 first cuts the upper-cased text into terms with Terms,
 * and uses the caller's two callbacks to find terms that are not columns and evaluate to text. It
 * puts those values in quotes into the condition and then hands the result to ConvierteExpresion.
 */
#include "sql/condition_text.h"

#include <vector>

#include "xbase/core/text.h"

namespace morvento::sql {
namespace {

// The operators that separate terms, in the order they are cut out ("<" before "<=" leaves
// "=" alone, which the next pass removes too).
constexpr std::string_view kSeparators[] = {".OR.", ".AND.", "=", "#", ">", "<",
                                            "<=",   ">=",    "+", "-", "*", "/"};
constexpr char kMark = '|';

// Every separator becomes the bar, then the text is cut at each bar, so operators side by side
// give empty terms. Example: "A<=B" turns into "A<|B" on the "=" pass, then "A||B", giving "A", ""
// and "B".
std::vector<std::string> Terms(const std::string& upper) {
  std::string marked = upper;
  for (std::string_view separator : kSeparators) {
    marked = xbase::ReplaceAll(marked, separator, std::string(1, kMark));
  }
  std::vector<std::string> terms;
  std::size_t start = 0;
  while (true) {
    std::size_t bar = marked.find(kMark, start);
    // On the last piece bar is npos, so bar - start wraps and substr takes the rest. That piece is
    // pushed before the loop breaks.
    terms.push_back(marked.substr(start, bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  return terms;
}

}  // namespace

std::string ConvierteExpresion(std::string_view condition) {
  std::string text = xbase::Upper(condition);
  text = xbase::ReplaceAll(text, ".OR.", "Or");
  text = xbase::ReplaceAll(text, ".AND.", "And");
  text = xbase::ReplaceAll(text, "!", "0=");
  text = xbase::ReplaceAll(text, ".T.", "1");
  text = xbase::ReplaceAll(text, ".F.", "0");
  return xbase::ReplaceAll(text, "#", "<>");
}

std::string ConvierteExpresion1(std::string_view condition, const IsColumn& is_column,
                                const EvaluateExpression& evaluate) {
  std::string text = xbase::Upper(condition);
  for (const std::string& raw_term : Terms(text)) {
    std::string term = xbase::AllTrim(raw_term);
    // ".T." and ".F." are left for ConvierteExpresion to turn into 1 and 0.
    if (term.empty() || term == ".T." || term == ".F." || is_column(term)) continue;
    std::optional<xbase::Value> value = evaluate(term);
    if (!value || !value->is_character()) continue;
    // The quote is doubled inside the value, so O'NEIL becomes 'O''NEIL'.
    text = xbase::ReplaceAll(text, term, "'" + xbase::ReplaceAll(value->text(), "'", "''") + "'");
  }
  return ConvierteExpresion(text);
}

}  // namespace morvento::sql
