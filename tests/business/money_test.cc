#include "business/money.h"

#include <gtest/gtest.h>

namespace morvento::business {
namespace {

TEST(MoneyTest, ConvertsToTheCustomersCurrency) {
  struct Case {
    double amount;
    const char* currency;
    double rate;
    const char* in_dollars;
    double expected;
  };
  const Case cases[] = {
      {100, "D", 350, " ", 35000},    // dollar document, peso customer
      {35000, "P", 350, "S", 100},    // peso document, dollar customer
      {100, "D", 350, "S", 100},      // dollar document, dollar customer
      {35000, "P", 350, " ", 35000},  // peso document, peso customer
      {100, "DOL", 2, "SI", 100},     // codes compare as prefixes
      {100, "", 2, "", 100},
      // A rate of zero or less counts as 1 rather than dividing by zero.
      {35000, "P", 0, "S", 35000},
      {100, "D", 0, " ", 100},
      {100, "D", -5, " ", 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.amount) + c.currency + std::to_string(c.rate) + c.in_dollars);
    EXPECT_DOUBLE_EQ(Money(c.amount, c.currency, c.rate, c.in_dollars), c.expected);
  }
  EXPECT_DOUBLE_EQ(Money(), 0);
  EXPECT_DOUBLE_EQ(Money(12.5), 12.5);
}

}  // namespace
}  // namespace morvento::business
