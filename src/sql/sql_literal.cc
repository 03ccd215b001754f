/*
 * Turns run-time values into SQL literal text in three quoting styles and splices bound values
 * into statement text. NumberText serves the numeric case of every style, and EscapeString serves
 * only the bound-parameter form. BindParameters walks the statement once, tracking quote state so
 * that marks inside literals survive, and hands each value to BindLiteral.
 */
#include "sql/sql_literal.h"

#include <cmath>
#include <cstdio>

#include "xbase/core/date.h"
#include "xbase/core/number_format.h"
#include "xbase/core/text.h"

namespace morvento::sql {

std::string NumberText(const xbase::Value& number) {
  const xbase::Numeric& n = number.numeric();
  // A value with declared decimals and width is printed in that fixed form through
  // FormatNumberTrimmed, with the width raised to at least 20.
  if (n.decimals >= 0 && n.width > 0) {
    return xbase::FormatNumberTrimmed(n.value, std::max<int>(n.width, 20), n.decimals);
  }
  // A whole number below 1e15 in magnitude goes out as a plain integer, so 42.0 becomes "42" and
  // not an exponent form.
  if (std::nearbyint(n.value) == n.value && std::fabs(n.value) < 1e15) {
    return std::to_string(static_cast<long long>(n.value));
  }
  char text[32];
  // Otherwise the precision grows from 1 until the %g text reads back as exactly the same double;
  // for example, 0.1 stops at precision 1. Seventeen significant digits always round-trip a
  // double, so the loop ends by then.
  for (int precision = 1; precision <= 17; ++precision) {
    std::snprintf(text, sizeof text, "%.*g", precision, n.value);
    if (std::strtod(text, nullptr) == n.value) break;
  }
  return text;
}

std::string EscapeString(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (char c : text) {
    switch (c) {
      case '\0':
        out += "\\0";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\'':
        out += "\\'";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\x1a':
        out += "\\Z";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string TransValue(const xbase::Value& value, bool is_memo) {
  switch (value.type()) {
    case xbase::Value::Type::kNil:
      return "NULL";
    case xbase::Value::Type::kNumeric:
      return NumberText(value);
    case xbase::Value::Type::kLogical:
      return value.logical() ? "1" : "0";
    case xbase::Value::Type::kDate:
      // Julian day 0 is the empty date and is written as eight zeros instead of going through
      // Dtos.
      return value.date().julian() == 0 ? "00000000" : xbase::Dtos(value.date());
    case xbase::Value::Type::kCharacter: {
      // Backslashes are doubled first, so the backslashes added before quotes below are not
      // doubled again.
      std::string text = xbase::ReplaceAll(value.text(), "\\", "\\\\");
      bool backslash_quote = is_memo || text.find('"') != std::string::npos;
      // O'Hara with no double quote in the text becomes 'O''Hara'. In a memo, or in a text that
      // holds a ", the quote becomes \' instead.
      text = xbase::ReplaceAll(text, "'", backslash_quote ? "\\'" : "''");
      return "'" + text + "'";
    }
    default:
      return "NULL";
  }
}

std::string BindLiteral(const xbase::Value& value, std::string_view prefix,
                        std::string_view suffix) {
  switch (value.type()) {
    case xbase::Value::Type::kCharacter:
      return "'" + std::string(prefix) + EscapeString(value.text()) + std::string(suffix) + "'";
    case xbase::Value::Type::kDate:
      return "'" + xbase::IsoDate(value.date()) + "'";
    case xbase::Value::Type::kLogical:
      return value.logical() ? "1" : "0";
    case xbase::Value::Type::kNumeric:
      return NumberText(value);
    default:
      return "NULL";
  }
}

std::string QuotedLookupLiteral(const xbase::Value& value) {
  switch (value.type()) {
    case xbase::Value::Type::kCharacter: {
      std::string text = xbase::ReplaceAll(value.text(), "\\", "\\\\");
      return "\"" + xbase::ReplaceAll(text, "\"", "\"\"") + "\"";
    }
    case xbase::Value::Type::kDate:
      return "\"" + xbase::Dtos(value.date()) + "\"";
    case xbase::Value::Type::kLogical:
      return value.logical() ? "\"1\"" : "\"0\"";
    case xbase::Value::Type::kNumeric:
      return NumberText(value);
    default:
      return "NULL";
  }
}

std::string BindParameters(std::string_view statement, const xbase::ValueArray& values) {
  std::string out;
  std::size_t next = 0;
  char quote = 0;
  for (std::size_t i = 0; i < statement.size(); ++i) {
    char c = statement[i];
    if (quote != 0) {
      out += c;
      // Inside a quoted literal a backslash copies the next character as well, so an escaped quote
      // does not end the literal.
      if (c == '\\' && i + 1 < statement.size()) {
        out += statement[++i];
      } else if (c == quote) {
        quote = 0;
      }
      continue;
    }
    if (c == '\'' || c == '"') {
      quote = c;
      out += c;
      continue;
    }
    // A mark with no value left stays as a literal '?'.
    if (c != '?' || next >= values.size()) {
      out += c;
      continue;
    }
    const xbase::Value& value = values[next++];
    bool text = value.is_character();
    // For text, a '%' just before the mark is popped from the output and a '%' just after it is
    // skipped; both are put back inside the quotes. So like %? with "ab" becomes like '%ab'.
    bool percent_before = text && !out.empty() && out.back() == '%';
    bool percent_after = text && i + 1 < statement.size() && statement[i + 1] == '%';
    if (percent_before) out.pop_back();
    out += BindLiteral(value, percent_before ? "%" : "", percent_after ? "%" : "");
    if (percent_after) ++i;
  }
  return out;
}

}  // namespace morvento::sql
