// Evaluations per second of compiled expressions: a typical browse filter and a compound index
// key, each evaluated once per (simulated) record.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <string>

#include "xbase/expr/expr_expression.h"
#include "xbase/expr/expr_standard_functions.h"

namespace {

using namespace morvento::xbase;

// One record in a map keyed by upper-case name, as a work area's field index would be.
class RecordResolver : public ExprResolver {
 public:
  // A fixed clock makes every date function see the same time on each evaluation.
  RecordResolver() : clock_(morvento::platform::CivilTime{2024, 3, 1, 12, 0, 0}) {
    fields_ = {{"FCLI", Value("000123")},
               {"FFECHA", Value(Date::FromCivil(2024, 2, 14))},
               {"CPLA", Value("ABC")},
               {"CTAR", Value("07")},
               {"CCUO", Value(Numeric{3, 3, 0})},
               {"CCARTERA", Value(true)},
               {"CFECHA", Value(Date::FromCivil(2024, 5, 2))}};
  }
  // The transparent std::less<> lets a string_view find a key without building a std::string.
  bool ReadField(std::string_view name, Value& out) override {
    auto it = fields_.find(name);
    if (it == fields_.end()) return false;
    out = it->second;
    return true;
  }
  // The alias is ignored, so every alias reads this one record.
  bool ReadAliasField(std::string_view, std::string_view name, Value& out) override {
    return ReadField(name, out);
  }
  // The body runs in place, since there is only one area.
  void WithArea(std::string_view, const std::function<void()>& body) override { body(); }
  // No variables exist, so any name that is not a field fails to resolve.
  bool ReadVariable(std::string_view, Value&) override { return false; }
  std::optional<FieldShape> DescribeField(std::string_view, std::string_view) override {
    return std::nullopt;
  }
  bool Deleted() override { return false; }
  std::int64_t RecNo() override { return 1; }
  std::int64_t RecCount() override { return 1; }
  bool Eof() override { return false; }
  bool Bof() override { return false; }
  bool Found() override { return false; }
  const ExprSettings& settings() const override { return settings_; }
  const morvento::platform::Clock& clock() const override { return clock_; }

 private:
  std::map<std::string, Value, std::less<>> fields_;
  ExprSettings settings_;
  morvento::platform::FixedClock clock_;
};

void Evaluate(benchmark::State& state, const char* text) {
  RecordResolver resolver;
  // Compiled once outside the loop, so only evaluation is timed.
  const Expression expression = Expression::Compile(text, MakeStandardFunctionTable());
  for (auto _ : state) benchmark::DoNotOptimize(expression.Evaluate(resolver));
  state.counters["evaluations/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_BrowseFilter(benchmark::State& state) {
  // Both sides read fields present in the resolver: a string compare joined to a date compare.
  Evaluate(state, R"(FCLI="000123" .AND. FFECHA>=CTOD("01/01/2024"))");
}
BENCHMARK(BM_BrowseFilter);

// STRZERO(3, 2) gives "03", so the key is "ABC" + "07" + "03" = "ABC0703".
void BM_CompoundIndexKey(benchmark::State& state) { Evaluate(state, "CPLA+CTAR+STRZERO(CCUO,2)"); }
BENCHMARK(BM_CompoundIndexKey);

void BM_ConditionalDateKey(benchmark::State& state) {
  // CCARTERA is true, so the key is " " followed by DTOS of 2024-05-02.
  Evaluate(state, R"(IIF(CCARTERA," ","!")+DTOS(CFECHA))");
}
BENCHMARK(BM_ConditionalDateKey);

void BM_Compile(benchmark::State& state) {
  // The function table is built once, so the loop times compilation alone.
  auto functions = MakeStandardFunctionTable();
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        Expression::Compile(R"(FCLI="000123" .AND. FFECHA>=CTOD("01/01/2024"))", functions));
  }
}
BENCHMARK(BM_Compile);

}  // namespace
