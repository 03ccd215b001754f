/*
 * Supplies the seeded number stream and the CUIT helpers the demo generators build on. DemoRandom
 * keeps one 64-bit state, and every call goes through Next(). Because of that, each value depends
 * on how many draws came before it. Between, Unit, Chance, Digits and Pick all turn Next() results
 * into ranges. FormatCuit builds a formatted CUIT from its ten digits with CuitCheckDigit, and
 * returns empty when no check digit exists.
 */
#include <cstdint>

#include "demo_random.h"

namespace morvento::demo {
namespace {

constexpr int kCuitWeights[] = {5, 4, 3, 2, 7, 6, 5, 4, 3, 2};

}  // namespace

std::uint64_t DemoRandom::Next() {
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

int DemoRandom::Between(int low, int high) {
  const auto span = static_cast<std::uint64_t>(high - low) + 1;
  return low + static_cast<int>(Next() % span);
}

// The top 53 bits of Next() times 2^-53 give a double in [0, 1) with no rounding up to 1.
double DemoRandom::Unit() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }

bool DemoRandom::Chance(double probability) { return Unit() < probability; }

std::string DemoRandom::Digits(int count) {
  std::string digits;
  for (int i = 0; i < count; ++i) digits += static_cast<char>('0' + Between(0, 9));
  return digits;
}

// Example: "2012345678" weighs to 148. 148 % 11 is 5, so the check digit is 6. A remainder of 0
// gives 11, written as 0. A remainder of 1 gives 10, which has no digit.
int CuitCheckDigit(std::string_view ten_digits) {
  int sum = 0;
  for (std::size_t i = 0; i < 10; ++i) sum += (ten_digits[i] - '0') * kCuitWeights[i];
  const int check = 11 - sum % 11;
  if (check == 11) return 0;
  if (check == 10) return -1;
  return check;
}

// The split into 2, 8 and 1 digits assumes a two-digit kind and an 8-digit body. With those, kind
// 20 and body "12345678" become "20-12345678-6".
std::string FormatCuit(int kind, std::string_view body) {
  const std::string ten = std::to_string(kind) + std::string(body);
  const int check = CuitCheckDigit(ten);
  if (check < 0) return "";
  return ten.substr(0, 2) + "-" + ten.substr(2, 8) + "-" + static_cast<char>('0' + check);
}

}  // namespace morvento::demo
