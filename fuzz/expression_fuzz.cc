// Compiles the input as an expression text and evaluates it against a small fixed record:
// whatever the bytes, the result is a value or an xbase::RuntimeError, never a crash, a hang
// or a sanitizer report.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "xbase/core/runtime_error.h"
#include "xbase/expr/expr_expression.h"
#include "xbase/expr/expr_standard_functions.h"

namespace {

using namespace morvento::xbase;

// Answers every lookup of the compiled expression from fixed maps and constants, so each input
// meets the same record; any alias other than FACTURAS throws a RuntimeError, which the harness
// treats as a refusal.
class FuzzResolver : public ExprResolver {
 public:
  // A fixed clock keeps date functions independent of the real time; the moment is the last second
  // of 29 February 2024, a leap day.
  FuzzResolver() : clock_(morvento::platform::CivilTime{2024, 2, 29, 23, 59, 59}) {
    // FTOTAL's Numeric carries the 12 and 2 that DescribeField reports for it, and FVACIA holds a
    // default-constructed Date.
    fields_ = {{"FCLI", Value("000123")},
               {"FFECHA", Value(Date::FromCivil(2024, 1, 31))},
               {"FTOTAL", Value(Numeric{1234.5, 12, 2})},
               {"FTER", Value(true)},
               {"FVACIA", Value(Date())}};
    variables_ = {{"SUC", Value("01")}, {"PV", Value("0003")}, {"HIDEPV", Value("5120")}};
  }

  bool ReadField(std::string_view name, Value& out) override { return Find(fields_, name, out); }
  bool ReadAliasField(std::string_view alias, std::string_view name, Value& out) override {
    CheckAlias(alias);
    return Find(fields_, name, out);
  }
  void WithArea(std::string_view alias, const std::function<void()>& body) override {
    CheckAlias(alias);
    body();
  }
  bool ReadVariable(std::string_view name, Value& out) override {
    return Find(variables_, name, out);
  }
  // The alias is ignored here; only FCLI and FTOTAL have a shape, and any other name gives
  // nullopt.
  std::optional<FieldShape> DescribeField(std::string_view, std::string_view name) override {
    if (name == "FCLI") return FieldShape{'C', 6, 0};
    if (name == "FTOTAL") return FieldShape{'N', 12, 2};
    return std::nullopt;
  }
  bool Deleted() override { return false; }
  std::int64_t RecNo() override { return 3; }
  std::int64_t RecCount() override { return 10; }
  bool Eof() override { return false; }
  bool Bof() override { return false; }
  bool Found() override { return true; }
  const ExprSettings& settings() const override { return settings_; }
  const morvento::platform::Clock& clock() const override { return clock_; }

 private:
  // The transparent std::less<> lets find take the string_view without building a std::string; on
  // a miss `out` is left as it was.
  static bool Find(const std::map<std::string, Value, std::less<>>& map, std::string_view name,
                   Value& out) {
    auto it = map.find(name);
    if (it == map.end()) return false;
    out = it->second;
    return true;
  }
  static void CheckAlias(std::string_view alias) {
    if (alias != "FACTURAS") throw RuntimeError("Alias does not exist", "BASE", std::string(alias));
  }

  std::map<std::string, Value, std::less<>> fields_;
  std::map<std::string, Value, std::less<>> variables_;
  ExprSettings settings_;
  morvento::platform::FixedClock clock_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  // The function table is built once, on the first input, and shared by all later ones.
  static const std::shared_ptr<FunctionTable> functions = MakeStandardFunctionTable();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  FuzzResolver resolver;
  try {
    // Compile, Shape and Evaluate run in this order on the same resolver; a RuntimeError from any
    // of them ends the input quietly, while any other exception escapes to the fuzzer.
    Expression expression = Expression::Compile(text, functions);
    expression.Shape(resolver);
    expression.Evaluate(resolver);
  } catch (const RuntimeError&) {
    // A clean refusal is the expected outcome for most inputs.
  }
  return 0;
}
