// The deterministic building blocks of the demo data: a seeded pseudo-random sequence that is
// the same on every machine and library (no std::*_distribution, whose results vary between
// standard libraries), the business system's code counter, and CUIT numbers.
#ifndef MORVENTO_TOOLS_DEMO_DEMO_RANDOM_H_
#define MORVENTO_TOOLS_DEMO_DEMO_RANDOM_H_

#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

namespace morvento::demo {

// SplitMix64: tiny, fast, and fully specified by its seed.
class DemoRandom {
 public:
  explicit DemoRandom(std::uint64_t seed) : state_(seed) {}

  std::uint64_t Next();
  // A whole number in [low, high].
  int Between(int low, int high);
  // True with the given probability (0..1).
  bool Chance(double probability);
  // A number in [0, 1).
  double Unit();
  // One element of an array, vector or span.
  template <typename Items>
  const auto& Pick(const Items& items) {
    const auto last = static_cast<int>(std::size(items)) - 1;
    return items[static_cast<std::size_t>(Between(0, last))];
  }
  // `count` decimal digits.
  std::string Digits(int count);

 private:
  std::uint64_t state_;
};

// A CUIT of the given two-digit kind (20, 23, 27 people; 30, 33 companies) and 8-digit body,
// written "kk-bbbbbbbb-c" with its check digit; empty when the body has no valid check digit
// (the remainder 10 case, which the tax authority resolves by changing the kind).
std::string FormatCuit(int kind, std::string_view body);

// The check digit of the first 10 digits of a CUIT (weights 5 4 3 2 7 6 5 4 3 2, modulo 11);
// -1 when there is none.
int CuitCheckDigit(std::string_view ten_digits);

}  // namespace morvento::demo

#endif  // MORVENTO_TOOLS_DEMO_DEMO_RANDOM_H_
