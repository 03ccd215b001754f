#include "business/money.h"

namespace morvento::business {

namespace {
constexpr std::string_view kDollarDocument = "D";
constexpr std::string_view kDollarCustomer = "S";
}  // namespace

double Money(double amount, std::string_view document_currency, double rate,
             std::string_view customer_in_dollars) {
  // A missing or broken exchange rate must not turn every amount into zero.
  if (!(rate > 0)) rate = 1;
  const bool dollar_document = document_currency.starts_with(kDollarDocument);
  if (customer_in_dollars.starts_with(kDollarCustomer)) {
    return dollar_document ? amount : amount / rate;
  }
  return dollar_document ? amount * rate : amount;
}

}  // namespace morvento::business
