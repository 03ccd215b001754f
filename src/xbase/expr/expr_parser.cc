/*
 * Turns the token list from Tokenize into an ExprNode tree by recursive descent. From loosest to
 * tightest, the levels are .OR., .AND., .NOT., comparisons, + and -, * / %, power, unary signs and
 * primaries. Nesting is bounded twice against kMaxExpressionDepth: DepthGuard counts the parser's
 * own recursion, and Attach bounds the height of the tree built by the left-associative loops.
 * Function names are looked up in the FunctionTable during parsing and their argument counts are
 * checked, while IIF and IF become condition nodes. Errors are raised as syntax errors at the
 * offset of the current token.
 */
#include "xbase/expr/expr_parser.h"

#include <algorithm>
#include <cstdint>

#include "xbase/expr/expr_error.h"
#include "xbase/expr/expr_lexer.h"

namespace morvento::xbase {

namespace {

// The prefixes of alias->name that do not name a work area.
bool IsVariablePrefix(std::string_view alias) { return alias == "M" || alias == "MEMVAR"; }
// The lexer upper-cases names, so m->x and field->x match these prefixes too.
bool IsFieldPrefix(std::string_view alias) { return alias == "FIELD" || alias == "_FIELD"; }

class Parser {
 public:
  // Tokenize runs in the constructor, so lexical errors are raised before any parsing starts.
  Parser(std::string_view text, const FunctionTable& functions)
      : text_(text), functions_(functions), tokens_(Tokenize(text)) {}

  std::unique_ptr<ExprNode> Run() {
    // A text with no tokens, such as "" or only blanks, is refused before any grammar level runs.
    if (Peek().kind == TokenKind::kEnd) Fail("empty expression");
    auto root = ParseOr();
    // For example, "1 2" parses the 1 and stops at the 2.
    if (Peek().kind != TokenKind::kEnd) Fail("unexpected text after the expression");
    return root;
  }

 private:
  // Counts the nesting of the recursive descent; too deep a text is refused.
  class DepthGuard {
   public:
    explicit DepthGuard(Parser& p) : parser_(p) {
      if (++parser_.depth_ > kMaxExpressionDepth) parser_.Fail("expression nested too deeply");
    }
    ~DepthGuard() { --parser_.depth_; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;

   private:
    Parser& parser_;
  };

  const Token& Peek() const { return tokens_[pos_]; }
  // Never moves past the last token, which Tokenize makes kEnd. Peek therefore stays valid at the
  // end, and further calls keep returning kEnd.
  const Token& Next() { return tokens_[pos_ < tokens_.size() - 1 ? pos_++ : pos_]; }
  bool Accept(TokenKind kind) {
    if (Peek().kind != kind) return false;
    Next();
    return true;
  }
  void Expect(TokenKind kind, std::string_view what) {
    if (!Accept(kind)) Fail(std::string("expected ") + std::string(what));
  }
  [[noreturn]] void Fail(const std::string& what) const {
    // The error points at the offset of the token not yet consumed.
    ThrowSyntaxError(text_, Peek().offset, what);
  }

  std::unique_ptr<ExprNode> Node(NodeKind kind, std::size_t offset) {
    auto node = std::make_unique<ExprNode>();
    node->kind = kind;
    node->offset = offset;
    return node;
  }

  // Hangs `child` below `parent`, keeping the height of the tree within bounds: a long chain
  // such as 1+1+1+... is built as a deep tree without deep parser recursion.
  void Attach(ExprNode& parent, std::unique_ptr<ExprNode> child) {
    // A node's height is one more than its tallest child, so a node over two leaves has height 2.
    parent.height = std::max(parent.height, child->height + 1);
    if (parent.height > kMaxExpressionDepth) {
      ThrowSyntaxError(text_, parent.offset, "expression nested too deeply");
    }
    parent.children.push_back(std::move(child));
  }

  std::unique_ptr<ExprNode> Combine(NodeKind kind, std::unique_ptr<ExprNode> left,
                                    std::unique_ptr<ExprNode> right, std::size_t offset) {
    auto node = Node(kind, offset);
    Attach(*node, std::move(left));
    Attach(*node, std::move(right));
    return node;
  }

  std::unique_ptr<ExprNode> ParseOr() {
    // ParseOr is re-entered for each parenthesis, argument and alias expression, so the guard here
    // counts those nestings. The loop itself does not recurse: a .OR. b .OR. c costs no depth, but
    // it builds a left-deep tree whose height Attach checks.
    DepthGuard guard(*this);
    auto left = ParseAnd();
    while (Peek().kind == TokenKind::kOr) {
      const std::size_t at = Next().offset;
      left = Combine(NodeKind::kOr, std::move(left), ParseAnd(), at);
    }
    return left;
  }

  std::unique_ptr<ExprNode> ParseAnd() {
    auto left = ParseNot();
    while (Peek().kind == TokenKind::kAnd) {
      const std::size_t at = Next().offset;
      left = Combine(NodeKind::kAnd, std::move(left), ParseNot(), at);
    }
    return left;
  }

  std::unique_ptr<ExprNode> ParseNot() {
    // Each further .NOT. recurses, so .NOT. .NOT. x is guarded level by level.
    if (Peek().kind != TokenKind::kNot) return ParseComparison();
    DepthGuard guard(*this);
    auto node = Node(NodeKind::kNot, Next().offset);
    Attach(*node, ParseNot());
    return node;
  }

  // All comparisons share one left-associative level, so a < b = .T. parses as (a < b) = .T.
  static bool ComparisonOp(TokenKind kind, BinaryOp& op) {
    switch (kind) {
      case TokenKind::kEqual:
        op = BinaryOp::kEqual;
        return true;
      case TokenKind::kExactEqual:
        op = BinaryOp::kExactEqual;
        return true;
      case TokenKind::kNotEqual:
        op = BinaryOp::kNotEqual;
        return true;
      case TokenKind::kLess:
        op = BinaryOp::kLess;
        return true;
      case TokenKind::kLessEqual:
        op = BinaryOp::kLessEqual;
        return true;
      case TokenKind::kGreater:
        op = BinaryOp::kGreater;
        return true;
      case TokenKind::kGreaterEqual:
        op = BinaryOp::kGreaterEqual;
        return true;
      case TokenKind::kContains:
        op = BinaryOp::kContains;
        return true;
      default:
        return false;
    }
  }

  static bool AdditiveOp(TokenKind kind, BinaryOp& op) {
    if (kind == TokenKind::kPlus)
      op = BinaryOp::kAdd;
    else if (kind == TokenKind::kMinus)
      op = BinaryOp::kSubtract;
    else
      return false;
    return true;
  }

  static bool MultiplicativeOp(TokenKind kind, BinaryOp& op) {
    if (kind == TokenKind::kStar)
      op = BinaryOp::kMultiply;
    else if (kind == TokenKind::kSlash)
      op = BinaryOp::kDivide;
    else if (kind == TokenKind::kPercent)
      op = BinaryOp::kModulo;
    else
      return false;
    return true;
  }

  static bool PowerOp(TokenKind kind, BinaryOp& op) {
    if (kind != TokenKind::kPower) return false;
    op = BinaryOp::kPower;
    return true;
  }

  // One left-to-right level of binary operators: operands from `operand`, operators picked
  // by `match`.
  template <typename Operand>
  std::unique_ptr<ExprNode> BinaryLevel(Operand operand, bool (*match)(TokenKind, BinaryOp&)) {
    auto left = (this->*operand)();
    BinaryOp op;
    // The operator is taken from the token before Next consumes it. It is stored after Combine,
    // because Combine only sets the kind and offset.
    while (match(Peek().kind, op)) {
      const std::size_t at = Next().offset;
      left = Combine(NodeKind::kBinary, std::move(left), (this->*operand)(), at);
      left->op = op;
    }
    return left;
  }

  std::unique_ptr<ExprNode> ParseComparison() {
    return BinaryLevel(&Parser::ParseAdditive, &ComparisonOp);
  }
  std::unique_ptr<ExprNode> ParseAdditive() {
    return BinaryLevel(&Parser::ParseMultiplicative, &AdditiveOp);
  }
  std::unique_ptr<ExprNode> ParseMultiplicative() {
    return BinaryLevel(&Parser::ParsePower, &MultiplicativeOp);
  }
  // Power is left-associative and its operands are unary: 2**3**2 is (2**3)**2 = 64, and -2**2 is
  // (-2)**2 = 4.
  std::unique_ptr<ExprNode> ParsePower() { return BinaryLevel(&Parser::ParseUnary, &PowerOp); }

  std::unique_ptr<ExprNode> ParseUnary() {
    // A unary plus makes no node; it is consumed and the operand is parsed again.
    if (Peek().kind == TokenKind::kPlus) {
      DepthGuard guard(*this);
      Next();
      return ParseUnary();
    }
    if (Peek().kind == TokenKind::kMinus) {
      DepthGuard guard(*this);
      auto node = Node(NodeKind::kNegate, Next().offset);
      Attach(*node, ParseUnary());
      return node;
    }
    return ParsePrimary();
  }

  std::unique_ptr<ExprNode> Literal(Value value, std::size_t offset) {
    auto node = Node(NodeKind::kLiteral, offset);
    node->literal = std::move(value);
    return node;
  }

  std::unique_ptr<ExprNode> ParsePrimary() {
    const Token& token = Next();
    switch (token.kind) {
      case TokenKind::kNumber:
        // A number literal has unknown width (-1) and keeps the decimals it was written with.
        return Literal(Value(Numeric{token.number, -1, static_cast<std::int16_t>(token.decimals)}),
                       token.offset);
      case TokenKind::kText:
        return Literal(Value(token.text), token.offset);
      case TokenKind::kTrue:
        return Literal(Value(true), token.offset);
      case TokenKind::kFalse:
        return Literal(Value(false), token.offset);
      case TokenKind::kLeftParen: {
        // Parentheses make no node of their own. The guard only counts the nesting.
        DepthGuard guard(*this);
        auto inner = ParseOr();
        Expect(TokenKind::kRightParen, "')'");
        return inner;
      }
      case TokenKind::kName:
        return ParseName(token);
      default:
        ThrowSyntaxError(text_, token.offset,
                         token.kind == TokenKind::kEnd ? "unexpected end of the expression"
                                                       : "expected a value");
    }
  }

  std::unique_ptr<ExprNode> ParseName(const Token& token) {
    // A call and an alias are recognised first, so NIL becomes the NIL literal only when it stands
    // alone.
    if (Peek().kind == TokenKind::kLeftParen) return ParseCall(token);
    if (Accept(TokenKind::kArrow)) return ParseAliased(token);
    if (token.text == "NIL") return Literal(Value(), token.offset);
    auto node = Node(NodeKind::kName, token.offset);
    node->name = token.text;
    return node;
  }

  std::unique_ptr<ExprNode> ParseAliased(const Token& alias) {
    if (Peek().kind == TokenKind::kLeftParen) {
      DepthGuard guard(*this);
      Next();
      auto node = Node(NodeKind::kAliasExpression, alias.offset);
      node->alias = alias.text;
      Attach(*node, ParseOr());
      Expect(TokenKind::kRightParen, "')'");
      return node;
    }
    if (Peek().kind != TokenKind::kName) Fail("expected a field name after '->'");
    const Token& field = Next();
    NodeKind kind = NodeKind::kAliasField;
    // Names other than the field and variable prefixes are work areas, so CUSTOMER->NAME becomes
    // an alias field.
    if (IsVariablePrefix(alias.text)) kind = NodeKind::kVariable;
    if (IsFieldPrefix(alias.text)) kind = NodeKind::kField;
    auto node = Node(kind, alias.offset);
    node->alias = alias.text;
    node->name = field.text;
    return node;
  }

  std::unique_ptr<ExprNode> ParseCall(const Token& token) {
    DepthGuard guard(*this);
    Next();  // (
    auto node = Node(NodeKind::kCall, token.offset);
    node->name = token.text;
    if (!Accept(TokenKind::kRightParen)) {
      do {
        // An argument left out, as in F(a,,b), is NIL.
        if (Peek().kind == TokenKind::kComma || Peek().kind == TokenKind::kRightParen) {
          Attach(*node, Literal(Value(), Peek().offset));
        } else {
          Attach(*node, ParseOr());
        }
      } while (Accept(TokenKind::kComma));
      Expect(TokenKind::kRightParen, "')' or ','");
    }
    // IIF and IF bypass the function table, and MakeCondition checks that they have exactly three
    // arguments.
    if (token.text == "IIF" || token.text == "IF") return MakeCondition(std::move(node));
    node->function = functions_.Find(token.text);
    if (!node->function) ThrowUndefinedFunction(token.text);
    const FunctionEntry& f = *node->function;
    const int count = static_cast<int>(node->children.size());
    // kAnyCount means the function has no upper bound on its arguments.
    if (count < f.min_args || (f.max_args != FunctionEntry::kAnyCount && count > f.max_args)) {
      ThrowSyntaxError(text_, token.offset, "wrong number of arguments for " + f.name);
    }
    return node;
  }

  std::unique_ptr<ExprNode> MakeCondition(std::unique_ptr<ExprNode> call) {
    if (call->children.size() != 3) {
      ThrowSyntaxError(text_, call->offset, "wrong number of arguments for " + call->name);
    }
    // The call node is reused, with children in the order condition, then-branch, else-branch, and
    // its function pointer stays empty.
    call->kind = NodeKind::kCondition;
    return call;
  }

  std::string_view text_;
  const FunctionTable& functions_;
  std::vector<Token> tokens_;
  std::size_t pos_ = 0;
  // The current number of live DepthGuards.
  int depth_ = 0;
};

}  // namespace

std::unique_ptr<ExprNode> ParseExpression(std::string_view text, const FunctionTable& functions) {
  // A fresh Parser is built for each text, so its position and depth always start at zero.
  return Parser(text, functions).Run();
}

}  // namespace morvento::xbase
