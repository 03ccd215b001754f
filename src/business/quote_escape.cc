/*
 * Doubles each backslash, then each quote character, in a text. AlfqValue applies the same change
 * to text values and passes every other value through unchanged. For example, Alfq("it's", "'")
 * gives "it''s".
 */
#include "business/quote_escape.h"

namespace morvento::business {

namespace {

// Each occurrence of mark is copied followed by one more copy. For "a\b" with mark "\", the first
// match at 1 appends "a\" and then "\", and the tail "b" follows.
std::string DoubleEach(std::string_view text, std::string_view mark) {
  // An empty mark would match at every position without advancing, so the text is returned
  // unchanged instead.
  if (mark.empty()) return std::string(text);
  std::string out;
  out.reserve(text.size() + 8);
  std::size_t start = 0;
  for (std::size_t at = text.find(mark); at != std::string_view::npos;
       at = text.find(mark, start)) {
    out.append(text.substr(start, at + mark.size() - start));
    out.append(mark);
    start = at + mark.size();
  }
  out.append(text.substr(start));
  return out;
}

}  // namespace

std::string Alfq(std::string_view text, std::string_view quote) {
  return DoubleEach(DoubleEach(text, "\\"), quote);
}

xbase::Value AlfqValue(const xbase::Value& value, std::string_view quote) {
  if (!value.is_character()) return value;
  return xbase::Value(Alfq(value.text(), quote));
}

}  // namespace morvento::business
