// The result type and size of an expression, known without a record: what an index needs to
// build keys (a character key is `width` bytes; numeric and date keys have a fixed form).
#ifndef MORVENTO_XBASE_EXPR_EXPR_SHAPE_H_
#define MORVENTO_XBASE_EXPR_EXPR_SHAPE_H_

namespace morvento::xbase {

struct ExprShape {
  // The VALTYPE letter: C, N, D, L, or U when it cannot be known without evaluating.
  char type = 'U';
  // Characters for C (the length every result has, or the longest for a trimmed text), the
  // display width for N; -1 when not known.
  int width = -1;
  int decimals = -1;

  bool known() const { return type != 'U'; }
  static ExprShape Unknown() { return ExprShape{}; }
  static ExprShape Character(int width) { return ExprShape{'C', width, 0}; }
  static ExprShape Numeric(int width = -1, int decimals = -1) {
    return ExprShape{'N', width, decimals};
  }
  static ExprShape Date() { return ExprShape{'D', 8, 0}; }
  static ExprShape Logical() { return ExprShape{'L', 1, 0}; }
  bool operator==(const ExprShape&) const = default;
};

}  // namespace morvento::xbase

#endif  // MORVENTO_XBASE_EXPR_EXPR_SHAPE_H_
