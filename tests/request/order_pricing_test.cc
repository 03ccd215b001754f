// The letter of an order and the price and VAT of its lines, rule by rule; and the checks a
// cart passes before anything is numbered.
#include "request/order_pricing.h"

#include <gtest/gtest.h>

#include "json/json_reader.h"
#include "request/cart_answer.h"
#include "request/cart_request.h"

namespace morvento::request {
namespace {

// One row of the letter table: the company's VAT condition, the customer's, the single_tax_rule
// flag and the expected letter.
struct LetterCase {
  const char* company;
  const char* customer;
  bool single_tax_rule;
  char letter;
};

TEST(OrderPricingTest, TheLetterFollowsBothVatConditions) {
  // The rows trace the rule: a company "N" or "" sells with C; a customer "X" gets E; "I" gets A;
  // "M" gets A only when single_tax_rule is true and B otherwise; "C", "G", "E" and "" get B.
  const LetterCase cases[] = {
      {"N", "I", true, 'C'}, {"", "I", true, 'C'},   {"I", "X", false, 'E'}, {"I", "I", false, 'A'},
      {"I", "M", true, 'A'}, {"I", "M", false, 'B'}, {"I", "C", true, 'B'},  {"I", "G", true, 'B'},
      {"I", "", true, 'B'},  {"I", "E", true, 'B'},
  };
  for (const LetterCase& c : cases) {
    EXPECT_EQ(DocumentLetter(c.company, c.customer, c.single_tax_rule), c.letter)
        << c.company << "/" << c.customer << "/" << c.single_tax_rule;
  }
}

struct PriceCase {
  char letter;
  const char* customer;
  double gross;
  double unit_price;
  double unit_vat;
};

// Prices are gross at rate 21, so the net is gross / 1.21 rounded to five decimals: 121 gives 100;
// A shows the net plus 21 VAT per unit, B keeps 121 with 21 per unit, C keeps 121 with no VAT, E
// shows 100 with no VAT, and B for customer "G" carries no VAT per unit.
TEST(OrderPricingTest, LinesSplitTheShopPriceAtTheGeneralRate) {
  // 99.99 / 1.21 = 82.636363... gives 82.63636, and the VAT is taken from that rounded net; 0.01 /
  // 1.21 gives 0.00826 for the VAT, while letter B keeps 0.01 as the price.
  const PriceCase cases[] = {
      {'A', "I", 121, 100, 21},
      {'B', "C", 121, 121, 21},
      {'C', "I", 121, 121, 0},
      {'E', "X", 121, 100, 0},
      {'B', "G", 121, 121, 0},
      {'A', "I", 99.99, 82.63636, 82.63636 * 0.21},
      {'B', "C", 0.01, 0.01, 0.00826 * 0.21},
  };
  for (const PriceCase& c : cases) {
    SCOPED_TRACE(std::string(1, c.letter) + c.customer + std::to_string(c.gross));
    const LinePrice price = PriceLine(c.letter, c.customer, c.gross, 21);
    EXPECT_NEAR(price.unit_price, c.unit_price, 1e-9);
    EXPECT_NEAR(price.unit_vat, c.unit_vat, 1e-9);
  }
}

// OrderTotals.Add multiplies by the quantity and rounds each line's amount and VAT to five
// decimals before summing.
TEST(OrderPricingTest, TotalsRoundEachLineToFiveDecimals) {
  OrderTotals totals;
  totals.Add({82.63636, 82.63636 * 0.21}, 3);  // 247.90908, VAT 52.06091 (52.0609068)
  totals.Add({0.333333, 0}, 3);                // 0.999999 -> 1.00000
  EXPECT_NEAR(totals.amount, 247.90908 + 1.0, 1e-9);
  EXPECT_NEAR(totals.vat, 52.06091, 1e-9);
}

struct CartCase {
  const char* what;
  std::string items;
  const char* refusal;  // nullptr: accepted
};

// The customer is padded with blanks and suc is null; accepted carts must come back trimmed to
// "0000401" with no suc.
std::string Cart(const std::string& items) {
  return "{\"carrito\": \"c\", \"suc\": null, \"pv\": \"0001\", \"user\": \"01\", \"cliente\": "
         "\" 0000401 \", \"subtotal\": 1, \"items\": " +
         items + "}";
}

// Builds count identical items, with a comma before every item but the first.
std::string Items(int count) {
  std::string items = "[";
  for (int i = 0; i < count; ++i) {
    items += std::string(i ? "," : "") + "{\"codigo\": \"A\", \"cantidad\": 1, \"precio\": 2}";
  }
  return items + "]";
}

TEST(CartRequestTest, AWholeCartOrTheReasonItIsRefused) {
  // 219 items is the most a cart may carry; item errors name the 1-based position of the first bad
  // item and the member at fault.
  const CartCase cases[] = {
      {"one item", Items(1), nullptr},
      {"219 items", Items(219), nullptr},
      {"220 items", Items(220), "items tiene 220 renglones (maximo 219)"},
      {"empty", "[]", "items esta vacio"},
      {"not a list", "{}", "items no es una lista"},
      {"not an object", "[\"A\"]", "item 1: no es un objeto"},
      {"code as number", "[{\"codigo\": 7, \"cantidad\": 1, \"precio\": 2}]",
       "item 1: codigo no es texto"},
      {"quantity missing", "[{\"codigo\": \"A\", \"precio\": 2}]",
       "item 1: cantidad no es un numero"},
      {"price as text", "[{\"codigo\": \"A\", \"cantidad\": 1, \"precio\": \"2\"}]",
       "item 1: precio no es un numero"},
  };
  for (const CartCase& c : cases) {
    SCOPED_TRACE(c.what);
    const CartReading reading = ReadCart(*json::CreateJsonObject(Cart(c.items)));
    if (c.refusal == nullptr) {
      ASSERT_TRUE(reading.cart.has_value()) << reading.refusal;
      EXPECT_EQ(reading.cart->customer, "0000401");
      EXPECT_FALSE(reading.cart->suc.has_value());
      EXPECT_EQ(reading.cart->pv, "0001");
    } else {
      EXPECT_FALSE(reading.cart.has_value());
      EXPECT_EQ(reading.refusal, c.refusal);
    }
  }
}

// A body missing required top-level members throws instead of returning a refusal.
TEST(CartRequestTest, AMissingMemberRaises) {
  EXPECT_ANY_THROW(ReadCart(*json::CreateJsonObject("{\"carrito\": \"c\"}")));
}

TEST(CartAnswerTest, TextsAreEscapedAndRefusalsCarryNoNumber) {
  // Double quotes and backslashes inside values are escaped; every other byte passes through as
  // given, and the answer ends with CRLF.
  EXPECT_EQ(
      SavedCartAnswer(CartKind::kOrder,
                      {"000100000001", "c\"1", "Almac\xE9n \"Sol\" \\ Hnos", "a@b.c", "12.50"}),
      "{\"NumPedi\": \"000100000001\", \"idCart\": \"c\\\"1\", \"Cliente\": "
      "\"Almac\xE9n \\\"Sol\\\" \\\\ Hnos\", \"Email\": \"a@b.c\", \"Total\": \"12.50\"}\r\n");
  // A refused quotation answers under NumSoli with a fixed number and idCart and empty customer,
  // email and total.
  EXPECT_EQ(RefusedCartAnswer(CartKind::kQuotation),
            "{\"NumSoli\": \"999999999999\", \"idCart\": \"000000\", \"Cliente\": \"\", "
            "\"Email\": \"\", \"Total\": \"\"}\r\n");
}

}  // namespace
}  // namespace morvento::request
