// The amounts of the dashboard answers: the field's layout while the amount fits, the whole
// amount when it does not (the runtime's asterisks would make the answer unreadable JSON).
#include <gtest/gtest.h>

#include "request/query_tables.h"

namespace morvento::request {
namespace {

TEST(AnswerAmountTest, WritesTheFieldLayoutAndNeverAsterisks) {
  struct Case {
    double value;
    int width;
    const char* written;
  };
  const Case cases[] = {
      {1234.5, 18, "1234.500"},
      {-0.0004, 18, "0.000"},
      {-98765.4321, 18, "-98765.432"},
      {12345678901234.5, 18, "12345678901234.500"},
      {123456789012345.5, 18, "123456789012345.500"},  // one digit more than the field holds
      {-12345678901234.5, 18, "-12345678901234.500"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AnswerAmount(c.value, c.width), c.written) << c.value;
  }
}

}  // namespace
}  // namespace morvento::request
