// How a web order prices its lines: the document letter that follows from the company's and
// the customer's VAT conditions, and the unit price and unit VAT of a VAT-inclusive shop
// price under that letter. Pure arithmetic, so that every rule is checked on its own.
#ifndef MORVENTO_REQUEST_ORDER_PRICING_H_
#define MORVENTO_REQUEST_ORDER_PRICING_H_

#include <string_view>

namespace morvento::request {

// The letter of the order (`PTipo`). Company not VAT-registered ("I"): "C". Otherwise a
// customer "X" gets "E"; "I", or "M" once the single-tax rule is in force, gets "A"; any other
// customer "B". Conditions compare as prefixes, as the business system compares them.
char DocumentLetter(std::string_view company_vat, std::string_view customer_vat,
                    bool single_tax_rule_in_force);

struct LinePrice {
  double unit_price = 0;  // `RPre`: net for the letters A and E, the shop's gross price else
  double unit_vat = 0;    // VAT per unit, 0 for letter C and for customers "X" and "G"
};

// The shop sends prices with VAT; the net price is the gross one without `rate` percent,
// rounded to 5 decimals. The general rate applies to every article: the shop's prices are
// split at that rate whatever rate the article carries, as the business system does.
LinePrice PriceLine(char letter, std::string_view customer_vat, double gross, double rate);

// The running totals of an order (`RESETNETO` sets them to zero).
struct OrderTotals {
  double amount = 0;  // sum of unit price x quantity, each product rounded to 5 decimals
  double vat = 0;     // sum of unit VAT x quantity, likewise

  void Add(const LinePrice& price, double quantity);
};

}  // namespace morvento::request

#endif  // MORVENTO_REQUEST_ORDER_PRICING_H_
