#include "business/code_counter.h"

namespace morvento::business {

namespace {

// Byte layout of a code character.
constexpr unsigned char kBlank = 32;     // what the highest byte wraps to
constexpr unsigned char kHighest = 254;  // the last byte a code uses
constexpr unsigned char kDoubleQuote = 34;
constexpr unsigned char kApostrophe = 39;
constexpr unsigned char kBackslash = 92;

bool Skipped(unsigned char c) { return c == kDoubleQuote || c == kApostrophe || c == kBackslash; }

}  // namespace

std::string Incremi(std::string_view code) {
  std::string next(code);
  for (std::size_t i = next.size(); i-- > 0;) {
    auto c = static_cast<unsigned char>(next[i]);
    if (c >= kHighest) {
      next[i] = static_cast<char>(kBlank);
      continue;  // the carry moves to the character before
    }
    do {
      ++c;
    } while (Skipped(c));
    next[i] = static_cast<char>(c);
    break;
  }
  return next;
}

}  // namespace morvento::business
