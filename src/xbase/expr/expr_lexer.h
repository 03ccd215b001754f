// Splits an expression text into tokens. The text is a byte string (Windows-1252); names,
// keywords (.AND., .T. ...) and function names are recognised without regard to case. Text
// literals are written between double quotes, single quotes or square brackets and cannot
// contain their own closing character.
#ifndef MORVENTO_XBASE_EXPR_EXPR_LEXER_H_
#define MORVENTO_XBASE_EXPR_EXPR_LEXER_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace morvento::xbase {

enum class TokenKind {
  kEnd,
  kNumber,
  kText,
  kName,
  kTrue,
  kFalse,
  kLeftParen,
  kRightParen,
  kComma,
  kArrow,  // ->
  kPlus,
  kMinus,
  kStar,
  kSlash,
  kPercent,
  kPower,  // ** or ^
  kEqual,
  kExactEqual,  // ==
  kNotEqual,    // != <> #
  kLess,
  kLessEqual,
  kGreater,
  kGreaterEqual,
  kContains,  // $
  kAnd,
  kOr,
  kNot,  // .NOT. or !
};

struct Token {
  TokenKind kind = TokenKind::kEnd;
  std::size_t offset = 0;  // byte position in the expression text
  std::string text;        // kName: the name upper-cased; kText: the literal's bytes
  double number = 0;       // kNumber
  int decimals = 0;        // kNumber: digits written after the point
};

// The tokens of `text`, ending with one kEnd token. Raises the syntax error of expr_error.h
// on a character that cannot start a token or an unterminated text literal.
std::vector<Token> Tokenize(std::string_view text);

}  // namespace morvento::xbase

#endif  // MORVENTO_XBASE_EXPR_EXPR_LEXER_H_
