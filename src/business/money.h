// MONEY: an amount of a document in the currency the customer keeps his account in.
#ifndef MORVENTO_BUSINESS_MONEY_H_
#define MORVENTO_BUSINESS_MONEY_H_

#include <string_view>

namespace morvento::business {

// `document_currency` "D" marks a dollar document, `customer_in_dollars` "S" a customer who
// keeps his account in dollars (both compared as prefixes). A dollar customer keeps a dollar
// amount and gets any other divided by the rate; a peso customer gets a dollar amount
// multiplied by the rate and keeps any other. A rate of zero or less counts as 1.
double Money(double amount = 0, std::string_view document_currency = " ", double rate = 1,
             std::string_view customer_in_dollars = " ");  // MONEY

}  // namespace morvento::business

#endif  // MORVENTO_BUSINESS_MONEY_H_
