// The master data the documents of the demo refer to: customers, articles, sellers.
#ifndef MORVENTO_TOOLS_DEMO_DEMO_MASTERS_H_
#define MORVENTO_TOOLS_DEMO_DEMO_MASTERS_H_

#include <string>
#include <vector>

namespace morvento::demo {

struct DemoCustomer {
  std::string code;  // CCOD, 7 digits
  char vat = 'C';    // CIVA: I registered, M small taxpayer, C final consumer, E exempt
  bool has_delivery_address = false;
  bool in_dollars = false;
};

struct DemoArticle {
  std::string code;        // ACOD, group (2) + 5 digits
  std::string group;       // ARUB
  double gross_price = 0;  // VAT included
  double vat_rate = 21;
  bool weighed = false;
};

struct DemoMasters {
  std::vector<DemoCustomer> customers;
  std::vector<DemoArticle> articles;
  std::vector<std::string> sellers;  // VCOD
  std::vector<std::string> banks;    // BCOD
  std::vector<std::string> cards;    // TCOD
};

}  // namespace morvento::demo

#endif  // MORVENTO_TOOLS_DEMO_DEMO_MASTERS_H_
