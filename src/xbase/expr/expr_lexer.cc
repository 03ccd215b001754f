/*
 * Splits an expression text into tokens in one left-to-right pass. Lexer skips blanks, then picks
 * a reader by the first character (quoted text, number, dotted keyword, name or operator symbol)
 * and records each token's byte offset for error messages. The list always ends with one extra
 * token at the text's end offset. Names and dotted keywords are upper-cased, so later matching
 * ignores case. A character that fits no reader raises a syntax error at its position.
 */
#include "xbase/expr/expr_lexer.h"

#include <charconv>

#include "xbase/core/text.h"
#include "xbase/expr/expr_error.h"

namespace morvento::xbase {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsNameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsNamePart(char c) { return IsNameStart(c) || IsDigit(c); }

// The dotted keywords: .T. .F. .Y. .N. .AND. .OR. .NOT.
struct DottedWord {
  std::string_view word;
  TokenKind kind;
};
// Each entry is compared with an upper-cased slice of the text, so .t. and .and. are accepted as
// well.
constexpr DottedWord kDottedWords[] = {
    {".T.", TokenKind::kTrue},  {".F.", TokenKind::kFalse}, {".Y.", TokenKind::kTrue},
    {".N.", TokenKind::kFalse}, {".AND.", TokenKind::kAnd}, {".OR.", TokenKind::kOr},
    {".NOT.", TokenKind::kNot},
};

// The operators of one or two characters, longest first.
struct Symbol {
  std::string_view spelling;
  TokenKind kind;
};
// Tried in order and the first match wins, so each two-character operator must stay ahead of its
// one-character prefix; with = listed before ==, "==" would read as two equal signs.
constexpr Symbol kSymbols[] = {
    {"->", TokenKind::kArrow},        {"**", TokenKind::kPower},    {"==", TokenKind::kExactEqual},
    {"!=", TokenKind::kNotEqual},     {"<>", TokenKind::kNotEqual}, {"<=", TokenKind::kLessEqual},
    {">=", TokenKind::kGreaterEqual}, {"(", TokenKind::kLeftParen}, {")", TokenKind::kRightParen},
    {",", TokenKind::kComma},         {"+", TokenKind::kPlus},      {"-", TokenKind::kMinus},
    {"*", TokenKind::kStar},          {"/", TokenKind::kSlash},     {"%", TokenKind::kPercent},
    {"^", TokenKind::kPower},         {"=", TokenKind::kEqual},     {"#", TokenKind::kNotEqual},
    {"<", TokenKind::kLess},          {">", TokenKind::kGreater},   {"$", TokenKind::kContains},
    {"!", TokenKind::kNot},
};

class Lexer {
 public:
  explicit Lexer(std::string_view text) : text_(text) {}

  std::vector<Token> Run() {
    std::vector<Token> tokens;
    for (;;) {
      SkipBlanks();
      Token token;
      token.offset = pos_;
      // The end token keeps Token's default kind and has an offset equal to the text length, so
      // the parser can report an error at the end of the text.
      if (pos_ >= text_.size()) {
        tokens.push_back(token);
        return tokens;
      }
      ReadToken(token);
      tokens.push_back(std::move(token));
    }
  }

 private:
  void SkipBlanks() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' ||
                                   text_[pos_] == '\r' || text_[pos_] == '\n')) {
      ++pos_;
    }
  }

  void ReadToken(Token& token) {
    const char c = text_[pos_];
    // A text opened by [ closes at ], and a quote closes at the same quote. There is no escape, so
    // a text cannot contain its own closing character.
    if (c == '"' || c == '\'' || c == '[') return ReadText(token, c == '[' ? ']' : c);
    // A point followed by a digit starts a number such as .5; any other point starts a dotted
    // keyword.
    if (IsDigit(c) || (c == '.' && pos_ + 1 < text_.size() && IsDigit(text_[pos_ + 1]))) {
      return ReadNumber(token);
    }
    if (c == '.') return ReadDottedWord(token);
    if (IsNameStart(c)) return ReadName(token);
    for (const Symbol& s : kSymbols) {
      if (text_.substr(pos_, s.spelling.size()) == s.spelling) {
        token.kind = s.kind;
        pos_ += s.spelling.size();
        return;
      }
    }
    ThrowSyntaxError(text_, pos_, "unexpected character");
  }

  void ReadText(Token& token, char close) {
    // The search starts after the opener, so for "" end is pos_ + 1 and the token text is empty.
    const std::size_t end = text_.find(close, pos_ + 1);
    if (end == std::string_view::npos) ThrowSyntaxError(text_, pos_, "unterminated text");
    token.kind = TokenKind::kText;
    token.text.assign(text_.substr(pos_ + 1, end - pos_ - 1));
    pos_ = end + 1;
  }

  // Digits, optionally a point and more digits. A point not followed by a digit ends the
  // number, so that "1.AND." reads as 1 followed by .AND.
  void ReadNumber(Token& token) {
    const std::size_t start = pos_;
    while (pos_ < text_.size() && IsDigit(text_[pos_])) ++pos_;
    int decimals = 0;
    // pos_ + 1 is checked first, so a point at the very end of the text is not read past.
    if (pos_ + 1 < text_.size() && text_[pos_] == '.' && IsDigit(text_[pos_ + 1])) {
      ++pos_;
      while (pos_ < text_.size() && IsDigit(text_[pos_])) ++pos_, ++decimals;
    }
    token.kind = TokenKind::kNumber;
    token.decimals = decimals;
    const std::string_view digits = text_.substr(start, pos_ - start);
    // from_chars does not take a leading point; ".5" is read as "0.5".
    const std::string spelled =
        digits.front() == '.' ? "0" + std::string(digits) : std::string(digits);
    const auto result =
        std::from_chars(spelled.data(), spelled.data() + spelled.size(), token.number);
    // from_chars fails for digits whose value does not fit token.number, such as a literal of
    // several hundred digits.
    if (result.ec != std::errc()) ThrowSyntaxError(text_, start, "number out of range");
  }

  void ReadDottedWord(Token& token) {
    for (const DottedWord& w : kDottedWords) {
      const std::string_view candidate = text_.substr(pos_, w.word.size());
      // The size check rejects a slice cut short by the end of the text, such as ".AN", before the
      // comparison.
      if (candidate.size() == w.word.size() && Upper(candidate) == w.word) {
        token.kind = w.kind;
        pos_ += w.word.size();
        return;
      }
    }
    ThrowSyntaxError(text_, pos_, "unknown keyword");
  }

  void ReadName(Token& token) {
    const std::size_t start = pos_;
    while (pos_ < text_.size() && IsNamePart(text_[pos_])) ++pos_;
    token.kind = TokenKind::kName;
    // Names are stored upper-cased, so fields, variables and functions are later matched without
    // regard to case.
    token.text = Upper(text_.substr(start, pos_ - start));
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

}  // namespace

std::vector<Token> Tokenize(std::string_view text) { return Lexer(text).Run(); }

}  // namespace morvento::xbase
