/*
 * Prices order lines: DocumentLetter picks the letter from the company's and customer's VAT
 * conditions, PriceLine splits a VAT-inclusive shop price under that letter, and OrderTotals::Add
 * accumulates each line's amount and VAT.
 */
#include "request/order_pricing.h"

#include "xbase/core/number_format.h"
#include "xbase/core/value.h"

namespace morvento::request {

namespace {

constexpr int kUnitDecimals = 5;

bool Begins(std::string_view text, std::string_view prefix) {
  return xbase::TextMatches(text, prefix);
}

}  // namespace

char DocumentLetter(std::string_view company_vat, std::string_view customer_vat,
                    bool single_tax_rule_in_force) {
  if (!Begins(company_vat, "I")) return 'C';
  if (Begins(customer_vat, "X")) return 'E';
  if (Begins(customer_vat, "I") || (Begins(customer_vat, "M") && single_tax_rule_in_force)) {
    return 'A';
  }
  return 'B';
}

LinePrice PriceLine(char letter, std::string_view customer_vat, double gross, double rate) {
  LinePrice price;
  double net = gross;
  if (letter != 'C') {
    // Example: gross 121 at rate 21 gives 121 / 1.21 = 100.00000 net and, for a customer other
    // than "X" or "G", unit VAT 21; letters A and E then price at 100, letter B at 121.
    net = xbase::RoundHalfAway(gross / ((rate + 100) / 100), kUnitDecimals);
    if (!Begins(customer_vat, "X") && !Begins(customer_vat, "G")) price.unit_vat = net * rate / 100;
  }
  price.unit_price = letter == 'A' || letter == 'E' ? net : gross;
  return price;
}

void OrderTotals::Add(const LinePrice& price, double quantity) {
  // Each line's product is rounded before it is added, so the totals are sums of rounded lines,
  // not a rounded sum.
  amount += xbase::RoundHalfAway(price.unit_price * quantity, kUnitDecimals);
  vat += xbase::RoundHalfAway(price.unit_vat * quantity, kUnitDecimals);
}

}  // namespace morvento::request
